#include "portal/faults.hpp"

namespace tavrell_downloader::test_portal {
namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) {
    into = from;
  }
}

template <typename Rep, typename Period>
void take(std::chrono::duration<Rep, Period>& into, std::chrono::duration<Rep, Period> from) {
  if (from.count() != 0) {
    into = from;
  }
}

}  // namespace

Fault merge(Fault base, const Fault& over) {
  take(base.status, over.status);
  take(base.head_delay, over.head_delay);
  take(base.chunk_delay, over.chunk_delay);
  take(base.chunk_size, over.chunk_size);
  base.chunked_encoding = base.chunked_encoding || over.chunked_encoding;
  take(base.redirect, over.redirect);
  take(base.body_cut, over.body_cut);
  take(base.content_type, over.content_type);
  take(base.content_disposition, over.content_disposition);
  take(base.latin1_charset, over.latin1_charset);
  take(base.body, over.body);
  base.expire_session = base.expire_session || over.expire_session;
  base.endless_body = base.endless_body || over.endless_body;
  base.extra_headers.insert(base.extra_headers.end(), over.extra_headers.begin(), over.extra_headers.end());
  return base;
}

void Faults::add(std::string route, Fault fault, Trigger trigger) {
  std::lock_guard lock(mutex_);
  rules_.push_back({std::move(route), std::move(fault), trigger, 0});
}

void Faults::clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

Fault Faults::next_for(const std::string& path) {
  std::lock_guard lock(mutex_);
  Fault result;
  for (Rule& rule : rules_) {
    if (rule.route != "*" && rule.route != path) {
      continue;
    }
    if (rule.trigger.hits(++rule.seen)) {
      result = merge(std::move(result), rule.fault);
    }
  }
  return result;
}

}  // namespace tavrell_downloader::test_portal
