#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

// The URL Standard's percent-encode sets, each named beside the set it extends.
// Every byte of a non-ASCII character is in every set, so percent-encoding UTF-8 byte by
// byte is the same as UTF-8 percent-encoding the character.
enum class PercentEncodeSet {
  C0Control,
  Fragment,        // C0Control plus space " < > `
  Query,           // C0Control plus space " # < >
  SpecialQuery,    // Query plus '
  Path,            // Query plus ? ` { }
  Userinfo,        // Path plus / : ; = @ [ \ ] ^ |
  Component,       // Userinfo plus $ % & + ,
  FormUrlencoded,  // Component plus ! ' ( ) ~
};

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends `text` with every byte of `set` written as "%XX" (upper-case hex).
void append_percent_encoded(std::string& out, std::string_view text, PercentEncodeSet set);

void append_percent_encoded_byte(std::string& out, unsigned char byte, PercentEncodeSet set);

// Turns every "%XX" with two hex digits into its byte and keeps every other byte, a lone
// or malformed "%" included. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace tavrell_downloader::web::url
