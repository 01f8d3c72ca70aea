#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "portal/model.hpp"

// Reshapings of the sample account for measurements, where the number of requests a run
// makes must follow from the options alone.
namespace tavrell_downloader::testportal {

// Every order delivered ("Versendet") with exactly one final invoice of `invoice_size`
// bytes, so that a year of N orders brings N invoices.
void give_each_order_one_final_invoice(test_portal::Model& model, std::uint64_t invoice_size);

// Keeps only the `count` oldest orders of `year` in every account.
void keep_oldest_orders_of_year(test_portal::Model& model, std::chrono::year year, std::size_t count);

}  // namespace tavrell_downloader::testportal
