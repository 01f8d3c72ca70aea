// tvx-testportal: the portal double of the tests, serving a sample account until SIGINT or
// SIGTERM, so that the program can be tried and demonstrated without the real portal.
#include <fmt/format.h>

#include <csignal>
#include <ctime>
#include <exception>

#include "portal/sample_model.hpp"
#include "portal/test_portal.hpp"
#include "testportal/model_shaping.hpp"
#include "testportal/options.hpp"
#include "testportal/request_log_file.hpp"

namespace {

namespace portal = tavrell_downloader::test_portal;
namespace testportal = tavrell_downloader::testportal;

std::chrono::year_month_day local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
}

// Blocked in every thread (the server's threads inherit the mask), then awaited here.
sigset_t termination_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

void print_start(const portal::TestPortal& server, const portal::Model& model) {
  std::size_t orders = 0;
  for (const auto& account : model.accounts) {
    orders += account.orders.size();
  }
  fmt::print("tvx-testportal listening\n");
  fmt::print("base URL:        {}\n", server.base_url());
  if (server.https()) {
    fmt::print("CA file:         {}\n", portal::TestPortal::ca_file());
  }
  fmt::print("customer number: {}\n", portal::sample_customer_number);
  fmt::print("e-mail:          {}\n", portal::sample_email);
  fmt::print("password:        {}\n", portal::sample_password);
  fmt::print("orders:          {}\n", orders);
  fmt::print("Stop with Ctrl+C.\n");
  std::fflush(stdout);
}

portal::Model served_model(const testportal::Options& options) {
  portal::SampleOptions sample;
  sample.today = local_today();
  sample.orders_per_year = options.orders_per_year;
  sample.invoice_size = options.invoice_size;
  portal::Model model = portal::sample_model(sample);
  if (options.uniform) {
    testportal::give_each_order_one_final_invoice(model, options.invoice_size);
  }
  if (options.orders_this_year) {
    testportal::keep_oldest_orders_of_year(model, sample.today.year(),
                                           static_cast<std::size_t>(*options.orders_this_year));
  }
  return model;
}

// Copies the request log to its file every few milliseconds until a termination signal
// arrives, so that a reader sees a run's requests right after the run.
void copy_requests_until_signal(const portal::TestPortal& server, const sigset_t& signals, const std::string& path) {
  testportal::RequestLogFile file(path);
  const timespec interval{0, 20'000'000};
  while (sigtimedwait(&signals, nullptr, &interval) < 0) {
    file.append_new(server.requests());
  }
  file.append_new(server.requests());
}

int serve(const testportal::Options& options) {
  const sigset_t signals = termination_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  portal::PortalOptions portal_options;
  portal_options.https = !options.http;
  portal_options.host = options.host;
  portal_options.port = options.port;
  const portal::Model model = served_model(options);
  portal::TestPortal server(model, portal_options);
  print_start(server, model);
  if (options.request_log.empty()) {
    int received = 0;
    sigwait(&signals, &received);
  } else {
    copy_requests_until_signal(server, signals, options.request_log);
  }
  fmt::print("stopping after {} requests\n", server.requests().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = testportal::parse_options(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!parsed.options) {
    fmt::print(stderr, "tvx-testportal: {}\n{}", parsed.error, testportal::usage);
    return 2;
  }
  if (parsed.options->help) {
    fmt::print("{}", testportal::usage);
    return 0;
  }
  try {
    return serve(*parsed.options);
  } catch (const std::exception& error) {
    fmt::print(stderr, "tvx-testportal: {}\n", error.what());
    return 1;
  }
}
