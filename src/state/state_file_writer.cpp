#include "state/state_file_writer.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "error/try.hpp"
#include "state/buffered_file_writer.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::state {
namespace {

using Json = nlohmann::json;

// The pretty layout, produced as the members come: each container remembers whether it has
// had an item yet, which decides between "{}" and a closing brace on its own line, and where
// the commas go.
class PrettyJsonWriter {
 public:
  explicit PrettyJsonWriter(BufferedFileWriter& out) : out_(out) {}

  std::expected<void, StateError> begin_object() { return open('{'); }
  std::expected<void, StateError> end_object() { return close('}'); }
  std::expected<void, StateError> begin_array() { return open('['); }
  std::expected<void, StateError> end_array() { return close(']'); }

  std::expected<void, StateError> member(std::string_view name) {
    TRY(next_item());
    TRY(string(name));
    return raw(": ");
  }

  std::expected<void, StateError> element() { return next_item(); }

  // Standard JSON escaping; text that is not valid UTF-8 cannot be written.
  std::expected<void, StateError> string(std::string_view text) {
    std::string quoted;
    try {
      quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& error) {
      return std::unexpected(StateError{StateError::Kind::Serialize, JsonError{error.what()}});
    }
    return raw(quoted);
  }

 private:
  std::expected<void, StateError> open(char bracket) {
    has_items_.push_back(false);
    return raw(std::string_view{&bracket, 1});
  }

  std::expected<void, StateError> close(char bracket) {
    const bool had_items = has_items_.back();
    has_items_.pop_back();
    if (had_items) TRY(new_line());
    return raw(std::string_view{&bracket, 1});
  }

  std::expected<void, StateError> next_item() {
    if (has_items_.back()) TRY(raw(","));
    has_items_.back() = true;
    return new_line();
  }

  std::expected<void, StateError> new_line() {
    TRY(raw("\n"));
    return raw(std::string(2 * has_items_.size(), ' '));
  }

  std::expected<void, StateError> raw(std::string_view bytes) {
    if (auto written = out_.write(bytes); !written) {
      return std::unexpected(StateError{StateError::Kind::Serialize, written.error()});
    }
    return {};
  }

  BufferedFileWriter& out_;
  std::vector<bool> has_items_;
};

std::expected<void, StateError> write_string_member(PrettyJsonWriter& json, std::string_view name,
                                                    std::string_view value) {
  TRY(json.member(name));
  return json.string(value);
}

std::expected<void, StateError> write_record(PrettyJsonWriter& json, const DownloadRecord& record) {
  TRY(json.begin_object());
  TRY(write_string_member(json, "order_date", calendar::format_iso_date(record.order_date)));
  TRY(write_string_member(json, "relative_path", text::path_to_text(record.relative_path)));
  return json.end_object();
}

std::expected<void, StateError> write_record(PrettyJsonWriter& json, const OrderInvoiceRecord& record) {
  TRY(json.begin_object());
  TRY(write_string_member(json, "order_date", calendar::format_iso_date(record.order_date)));
  TRY(write_string_member(json, "status", record.status));
  TRY(json.member("invoice_ids"));
  TRY(json.begin_array());
  for (const auto& id : record.invoice_ids) {
    TRY(json.element());
    TRY(json.string(id));
  }
  TRY(json.end_array());
  return json.end_object();
}

template <typename Map>
std::expected<void, StateError> write_map_member(PrettyJsonWriter& json, std::string_view name, const Map& map) {
  TRY(json.member(name));
  TRY(json.begin_object());
  for (const auto& [key, record] : map) {
    TRY(json.member(key));
    TRY(write_record(json, record));
  }
  return json.end_object();
}

std::expected<void, StateError> write_document(PrettyJsonWriter& json, const DownloadState& state) {
  TRY(json.begin_object());
  TRY(write_map_member(json, "downloaded_invoices", state.downloaded_invoices()));
  if (!state.discovered_order_invoices().empty()) {
    TRY(write_map_member(json, "discovered_order_invoices", state.discovered_order_invoices()));
  }
  return json.end_object();
}

}  // namespace

std::expected<void, StateError> write_state_file(platform::TemporaryFile& file, const DownloadState& state) {
  BufferedFileWriter out{file};
  PrettyJsonWriter json{out};
  TRY(write_document(json, state));
  auto finished = out.write("\n");
  if (finished) finished = out.flush();
  if (!finished) return std::unexpected(StateError{StateError::Kind::Write, finished.error()});
  return {};
}

}  // namespace tavrell_downloader::state
