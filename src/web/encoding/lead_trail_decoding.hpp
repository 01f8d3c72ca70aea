#pragma once

#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "web/encoding/byte_queue.hpp"

namespace tavrell_downloader::web::encoding {

// The shape Big5, EUC-KR and Shift_JIS share: an ASCII byte is itself; a lead byte
// (`is_lead`) and the byte after it form one character, which `append_pair` appends (ending
// the sequence with `end_two_byte_sequence`); any other byte is what `single_byte` says, or
// an error. Bytes that end after a lead are one error.
template <typename IsLead, typename SingleByte, typename AppendPair>
std::string decode_lead_trail(std::string_view bytes, IsLead is_lead, SingleByte single_byte, AppendPair append_pair) {
  DecodedText out(bytes.size());
  ByteQueue queue(bytes);
  unsigned char lead = 0;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (lead != 0) {
      append_pair(out, queue, lead, byte);
      lead = 0;
    } else if (is_ascii_byte(byte)) {
      out.append_ascii(byte);
    } else if (is_lead(byte)) {
      lead = byte;
    } else {
      out.append(single_byte(byte));
    }
  }
  if (lead != 0) out.append_error();
  return std::move(out).take();
}

// For the encodings in which a byte outside a sequence is ASCII or nothing.
inline std::optional<char32_t> no_single_byte_character(unsigned char) { return std::nullopt; }

}  // namespace tavrell_downloader::web::encoding
