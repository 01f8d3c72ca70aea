#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrell_downloader::web::http {

// One header field as sent or received. Received names and values are the server's bytes
// (trimmed of surrounding whitespace), not necessarily UTF-8.
struct HeaderField {
  std::string name;
  std::string value;

  friend bool operator==(const HeaderField&, const HeaderField&) = default;
};

// The header fields of a message in the order they arrived, duplicates kept.
class HeaderFields {
 public:
  HeaderFields() = default;
  explicit HeaderFields(std::vector<HeaderField> fields) : fields_(std::move(fields)) {}

  // The value of the first field of that name, compared without regard to ASCII case.
  std::optional<std::string_view> first(std::string_view name) const;

  // The values of every field of that name, in order.
  std::vector<std::string_view> all(std::string_view name) const;

  const std::vector<HeaderField>& fields() const { return fields_; }

 private:
  std::vector<HeaderField> fields_;
};

// A header field this client may send: the name an HTTP token, the value free of CR, LF and
// NUL, so that nothing a caller passes can start another header line.
bool is_sendable(const HeaderField& field);

}  // namespace tavrell_downloader::web::http
