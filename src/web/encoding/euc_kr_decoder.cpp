#include "web/encoding/euc_kr_decoder.hpp"

#include <optional>

#include "web/encoding/code_point_index.hpp"
#include "web/encoding/lead_trail_decoding.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

void append_pair(DecodedText& out, ByteQueue& queue, unsigned char lead, unsigned char byte) {
  const auto code_point =
      byte_in(byte, 0x41, 0xFE) ? euc_kr_index.code_point((lead - 0x81) * 190 + (byte - 0x41)) : std::nullopt;
  end_two_byte_sequence(out, queue, code_point, byte);
}

bool is_lead(unsigned char byte) { return byte_in(byte, 0x81, 0xFE); }

}  // namespace

std::string decode_euc_kr(std::string_view bytes) {
  return decode_lead_trail(bytes, is_lead, no_single_byte_character, append_pair);
}

}  // namespace tavrell_downloader::web::encoding
