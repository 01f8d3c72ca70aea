// The standalone portal's own parts: its command line, the reshaped sample account the
// benchmarks count requests against, and the request log it writes for other processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "portal/sample_model.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"
#include "testportal/model_shaping.hpp"
#include "testportal/options.hpp"
#include "testportal/request_log_file.hpp"

namespace tavrell_downloader::testportal {
namespace {

using namespace std::chrono;

ParsedOptions parse(std::vector<std::string> words) {
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  return parse_options(arguments);
}

TEST(TestPortalOptions, ReadsTheMeasurementOptions) {
  const auto parsed = parse({"--uniform", "--orders-this-year", "12", "--request-log", "/tmp/requests.log"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->uniform);
  EXPECT_EQ(parsed.options->orders_this_year, 12);
  EXPECT_EQ(parsed.options->request_log, "/tmp/requests.log");

  const auto defaults = parse({});
  ASSERT_TRUE(defaults.options);
  EXPECT_FALSE(defaults.options->uniform);
  EXPECT_FALSE(defaults.options->orders_this_year);
  EXPECT_EQ(defaults.options->request_log, "");
}

TEST(TestPortalOptions, RefusesBadValues) {
  const struct Case {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--orders-this-year", "-1"}, "invalid value for --orders-this-year: -1"},
      {{"--orders-this-year", "10001"}, "invalid value for --orders-this-year: 10001"},
      {{"--orders-this-year", "12x"}, "invalid value for --orders-this-year: 12x"},
      {{"--request-log", ""}, "invalid value for --request-log: "},
      {{"--request-log"}, "unknown option or missing value: --request-log"},
      {{"--uniform", "yes"}, "unknown option or missing value: yes"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.words);
    EXPECT_FALSE(parsed.options) << c.words.front();
    EXPECT_EQ(parsed.error, c.error);
  }
}

// Two years of 60 orders, newest on December 15, 2026.
test_portal::Model two_sample_years() {
  test_portal::SampleOptions options;
  options.today = year{2026} / December / 15;
  options.years = 2;
  options.orders_per_year = 60;
  return test_portal::sample_model(options);
}

std::map<int, std::vector<sys_days>> dates_by_year(const test_portal::Model& model) {
  std::map<int, std::vector<sys_days>> dates;
  for (const auto& order : model.accounts.front().orders) {
    dates[static_cast<int>(order.date.year())].push_back(sys_days(order.date));
  }
  for (auto& [year, days] : dates) std::ranges::sort(days);
  return dates;
}

TEST(ModelShaping, EveryOrderGetsExactlyOneFinalInvoiceOfItsOwn) {
  auto model = two_sample_years();
  give_each_order_one_final_invoice(model, 4096);
  std::set<std::string> ids;
  std::set<std::string> numbers;
  for (const auto& order : model.accounts.front().orders) {
    ASSERT_EQ(order.invoices.size(), 1u) << order.order_number;
    const auto& invoice = order.invoices.front();
    EXPECT_EQ(invoice.kind, test_portal::InvoiceKind::Final);
    EXPECT_EQ(invoice.size, 4096u);
    EXPECT_EQ(order.status, "Versendet");
    // The program files an invoice under its number only in the form digits-hyphen-digits.
    const auto hyphen = invoice.number.find('-');
    ASSERT_NE(hyphen, std::string::npos) << invoice.number;
    EXPECT_TRUE(std::ranges::all_of(invoice.number.substr(0, hyphen) + invoice.number.substr(hyphen + 1),
                                    [](char c) { return c >= '0' && c <= '9'; }))
        << invoice.number;
    ids.insert(invoice.id);
    numbers.insert(invoice.number);
  }
  EXPECT_EQ(ids.size(), 120u);
  EXPECT_EQ(numbers.size(), 120u);
}

TEST(ModelShaping, KeepsTheOldestOrdersOfTheYearAndNoOtherYearChanges) {
  const auto before = dates_by_year(two_sample_years());
  for (const std::size_t count : {std::size_t{0}, std::size_t{12}, std::size_t{60}, std::size_t{100}}) {
    auto model = two_sample_years();
    keep_oldest_orders_of_year(model, year{2026}, count);
    auto after = dates_by_year(model);
    const std::size_t kept = std::min<std::size_t>(count, 60);
    const std::vector<sys_days> oldest(before.at(2026).begin(), before.at(2026).begin() + static_cast<long>(kept));
    EXPECT_EQ(after[2026], oldest) << count;
    EXPECT_EQ(after[2025], before.at(2025)) << count;
  }
}

test_portal::RecordedRequest request(std::size_t sequence, std::size_t connection, std::string target) {
  test_portal::RecordedRequest recorded;
  recorded.sequence = sequence;
  recorded.connection_id = connection;
  recorded.arrival = steady_clock::time_point(nanoseconds(1'000'000'000 + sequence));
  recorded.method = "GET";
  recorded.target = std::move(target);
  return recorded;
}

TEST(RequestLogFile, AppendsEachRequestOnceAsTheLogGrows) {
  const testing::TempDir folder;
  const auto path = (folder / "requests.log").string();
  RequestLogFile file(path);
  std::vector<test_portal::RecordedRequest> log = {request(1, 1, "/"), request(2, 1, "/konto_tracking.htm?limit=50")};
  file.append_new(log);
  EXPECT_EQ(testing::read_file_text(path),
            "1 1 1000000001 GET /\n"
            "2 1 1000000002 GET /konto_tracking.htm?limit=50\n");
  log.push_back(request(3, 2, "/auftrag_rechnung.htm?j=RE1"));
  file.append_new(log);
  file.append_new(log);
  EXPECT_EQ(testing::read_file_text(path),
            "1 1 1000000001 GET /\n"
            "2 1 1000000002 GET /konto_tracking.htm?limit=50\n"
            "3 2 1000000003 GET /auftrag_rechnung.htm?j=RE1\n");
}

TEST(RequestLogFile, RefusesAFileItCannotOpen) {
  const testing::TempDir folder;
  EXPECT_THROW(RequestLogFile((folder / "missing" / "requests.log").string()), std::runtime_error);
}

}  // namespace
}  // namespace tavrell_downloader::testportal
