#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "credentials/credential_errors.hpp"
#include "credentials/credentials.hpp"

// The text form of the login record inside the credential store: one compact JSON object,
// {"identifier":"…","password":"…"}, written in that member order.
namespace tavrell_downloader::credentials {

// Windows keeps a generic credential's secret in at most 2560 bytes of UTF-16, so the JSON
// text may hold 1280 UTF-16 code units. The limit holds on every platform, so that a login
// saved on one behaves the same as on any other.
inline constexpr std::size_t max_stored_form_utf16_units = 1280;

std::size_t count_utf16_code_units(std::string_view utf8_text);

// The stored form of `credentials`; fails when a field is not valid UTF-8 or the text
// would be over the size limit.
std::expected<std::string, CredentialWriteError> write_stored_form(const Credentials& credentials);

// Reads a stored form strictly: both members present, both strings, neither repeated; other
// members are ignored and the order is free. A text over the size limit was not written by
// this program and is refused too. Nothing (std::nullopt) means the record is unreadable.
std::optional<Credentials> read_stored_form(std::string_view text);

}  // namespace tavrell_downloader::credentials
