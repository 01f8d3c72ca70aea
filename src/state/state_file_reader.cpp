#include "state/state_file_reader.hpp"

#include <nlohmann/json.hpp>

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "state/file_read_buffer.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::state {
namespace {

using Json = nlohmann::json;

enum class Section { Downloads, Cache };
enum class Field : unsigned { OrderDate = 1, RelativePath = 2, Status = 4, InvoiceIds = 8 };

constexpr unsigned required_fields(Section section) {
  return section == Section::Downloads
             ? static_cast<unsigned>(Field::OrderDate) | static_cast<unsigned>(Field::RelativePath)
             : static_cast<unsigned>(Field::OrderDate) | static_cast<unsigned>(Field::Status) |
                   static_cast<unsigned>(Field::InvoiceIds);
}

std::optional<Field> field_named(Section section, std::string_view name) {
  if (name == "order_date") return Field::OrderDate;
  if (section == Section::Downloads && name == "relative_path") return Field::RelativePath;
  if (section == Section::Cache && name == "status") return Field::Status;
  if (section == Section::Cache && name == "invoice_ids") return Field::InvoiceIds;
  return std::nullopt;
}

std::optional<Section> section_named(std::string_view name) {
  if (name == "downloaded_invoices") return Section::Downloads;
  if (name == "discovered_order_invoices") return Section::Cache;
  return std::nullopt;
}

// A record whose members have been read so far.
struct PendingRecord {
  std::string key;
  unsigned seen = 0;
  calendar::Date order_date{};
  std::filesystem::path relative_path;
  std::string status;
  std::vector<std::string> invoice_ids;
};

// Follows the parser's events through the one shape the file may have, and builds the maps
// on the way. Any event that does not fit stops the parse.
class StateFileHandler final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return reject("unexpected null"); }
  bool boolean(bool) override { return reject("unexpected boolean"); }
  bool number_integer(number_integer_t) override { return reject("unexpected number"); }
  bool number_unsigned(number_unsigned_t) override { return reject("unexpected number"); }
  bool number_float(number_float_t, const string_t&) override { return reject("unexpected number"); }
  bool binary(binary_t&) override { return reject("unexpected binary value"); }

  bool string(string_t& value) override {
    if (expect_ == Expect::InvoiceId) {
      record_.invoice_ids.push_back(std::move(value));
      return true;
    }
    if (expect_ != Expect::FieldValue) return reject("unexpected string");
    expect_ = Expect::FieldKey;
    switch (field_) {
      case Field::OrderDate:
        if (auto date = calendar::parse_iso_date(value)) {
          record_.order_date = *date;
          return true;
        }
        return reject("order_date is not a valid YYYY-MM-DD date");
      case Field::RelativePath:
        record_.relative_path = text::path_from_text(value);
        return true;
      case Field::Status:
        record_.status = std::move(value);
        return true;
      case Field::InvoiceIds:
        break;
    }
    return reject("invoice_ids must be an array");
  }

  bool start_object(std::size_t) override {
    switch (expect_) {
      case Expect::Document:
        expect_ = Expect::TopKey;
        return true;
      case Expect::SectionObject:
        expect_ = Expect::EntryKey;
        return true;
      case Expect::EntryObject:
        expect_ = Expect::FieldKey;
        return true;
      default:
        return reject("unexpected object");
    }
  }

  bool key(string_t& name) override {
    switch (expect_) {
      case Expect::TopKey:
        return top_level_key(name);
      case Expect::EntryKey:
        record_ = PendingRecord{};
        record_.key = std::move(name);
        expect_ = Expect::EntryObject;
        return true;
      case Expect::FieldKey:
        return record_key(name);
      default:
        return reject("unexpected member");
    }
  }

  bool end_object() override {
    switch (expect_) {
      case Expect::TopKey:
        if (!(sections_seen_ & section_bit(Section::Downloads))) return reject("missing downloaded_invoices");
        expect_ = Expect::Nothing;
        return true;
      case Expect::EntryKey:
        expect_ = Expect::TopKey;
        return true;
      case Expect::FieldKey:
        return finish_record();
      default:
        return reject("unexpected end of object");
    }
  }

  bool start_array(std::size_t) override {
    if (expect_ != Expect::FieldValue || field_ != Field::InvoiceIds) return reject("unexpected array");
    expect_ = Expect::InvoiceId;
    return true;
  }

  bool end_array() override {
    if (expect_ != Expect::InvoiceId) return reject("unexpected end of array");
    expect_ = Expect::FieldKey;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    return reject(error.what());
  }

  const std::optional<JsonError>& error() const { return error_; }
  DownloadState take_result() { return DownloadState{std::move(downloads_), std::move(cache_)}; }

 private:
  enum class Expect { Document, TopKey, SectionObject, EntryKey, EntryObject, FieldKey, FieldValue, InvoiceId, Nothing };

  static unsigned section_bit(Section section) { return section == Section::Downloads ? 1U : 2U; }

  bool reject(std::string description) {
    // The parser reports its own error after a handler refused an event; keep the first.
    if (!error_) error_ = JsonError{std::move(description)};
    return false;
  }

  bool top_level_key(std::string_view name) {
    const auto section = section_named(name);
    if (!section) return reject("unknown top-level member");
    if (sections_seen_ & section_bit(*section)) return reject("duplicate top-level member");
    sections_seen_ |= section_bit(*section);
    section_ = *section;
    expect_ = Expect::SectionObject;
    return true;
  }

  bool record_key(std::string_view name) {
    const auto field = field_named(section_, name);
    if (!field) return reject("unknown record member");
    const auto bit = static_cast<unsigned>(*field);
    if (record_.seen & bit) return reject("duplicate record member");
    record_.seen |= bit;
    field_ = *field;
    expect_ = Expect::FieldValue;
    return true;
  }

  bool finish_record() {
    if (record_.seen != required_fields(section_)) return reject("missing record member");
    if (section_ == Section::Downloads) {
      downloads_.insert_or_assign(std::move(record_.key),
                                  DownloadRecord{record_.order_date, std::move(record_.relative_path)});
    } else {
      cache_.insert_or_assign(std::move(record_.key), OrderInvoiceRecord{record_.order_date, std::move(record_.status),
                                                                         std::move(record_.invoice_ids)});
    }
    expect_ = Expect::EntryKey;
    return true;
  }

  Expect expect_ = Expect::Document;
  unsigned sections_seen_ = 0;
  Section section_ = Section::Downloads;
  Field field_ = Field::OrderDate;
  PendingRecord record_;
  DownloadedInvoices downloads_;
  DiscoveredOrderInvoices cache_;
  std::optional<JsonError> error_;
};

}  // namespace

std::expected<DownloadState, StateError> read_state_file(platform::ReadableFile& file) {
  FileReadBuffer buffer{file};
  std::istream stream{&buffer};
  StateFileHandler handler;
  const bool accepted = Json::sax_parse(stream, &handler, nlohmann::json::input_format_t::json, true);
  // A read failure ends the input early, which the parser may even accept; it decides first.
  if (buffer.error()) return std::unexpected(StateError{StateError::Kind::Malformed, buffer.error()});
  if (!accepted) {
    return std::unexpected(
        StateError{StateError::Kind::Malformed, handler.error().value_or(JsonError{"rejected by the parser"})});
  }
  if (buffer.held_nul_byte()) {
    return std::unexpected(StateError{StateError::Kind::Malformed, JsonError{"a NUL byte after the document"}});
  }
  return handler.take_result();
}

}  // namespace tavrell_downloader::state
