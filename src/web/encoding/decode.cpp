#include "web/encoding/decode.hpp"

#include <algorithm>

#include "logging/panic.hpp"
#include "web/encoding/big5_decoder.hpp"
#include "web/encoding/euc_jp_decoder.hpp"
#include "web/encoding/euc_kr_decoder.hpp"
#include "web/encoding/gb18030_decoder.hpp"
#include "web/encoding/iso_2022_jp_decoder.hpp"
#include "web/encoding/mime_type.hpp"
#include "web/encoding/shift_jis_decoder.hpp"
#include "web/encoding/single_byte_decoder.hpp"
#include "web/encoding/single_byte_index.hpp"
#include "web/encoding/unicode_decoders.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

// Header bytes from space to tilde, and tabs, which may separate parameters.
bool is_printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

std::optional<Encoding> declared_encoding(std::optional<std::string_view> content_type) {
  if (!content_type || !is_printable_ascii(*content_type)) return std::nullopt;
  const auto mime_type = parse_mime_type(*content_type);
  if (!mime_type) return std::nullopt;
  const auto charset = mime_type->parameter("charset");
  if (!charset) return std::nullopt;
  return encoding_for_label(*charset);
}

struct ByteOrderMark {
  Encoding encoding;
  std::size_t length;
};

std::optional<ByteOrderMark> byte_order_mark(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return ByteOrderMark{Encoding::Utf8, 3};
  if (body.starts_with("\xFE\xFF")) return ByteOrderMark{Encoding::Utf16Be, 2};
  if (body.starts_with("\xFF\xFE")) return ByteOrderMark{Encoding::Utf16Le, 2};
  return std::nullopt;
}

}  // namespace

std::string decode(Encoding encoding, std::string_view bytes) {
  switch (encoding) {
    case Encoding::Utf8:
      return decode_utf8(bytes);
    case Encoding::Utf16Le:
      return decode_utf16(bytes, ByteOrder::LittleEndian);
    case Encoding::Utf16Be:
      return decode_utf16(bytes, ByteOrder::BigEndian);
    case Encoding::Replacement:
      // Labels of encodings that can smuggle markup past a filter read as one error.
      return bytes.empty() ? "" : "\uFFFD";
    case Encoding::XUserDefined:
      return decode_x_user_defined(bytes);
    // Browsers read pages labelled GBK with the gb18030 decoder.
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return decode_gb18030(bytes);
    case Encoding::Big5:
      return decode_big5(bytes);
    case Encoding::EucJp:
      return decode_euc_jp(bytes);
    case Encoding::Iso2022Jp:
      return decode_iso_2022_jp(bytes);
    case Encoding::ShiftJis:
      return decode_shift_jis(bytes);
    case Encoding::EucKr:
      return decode_euc_kr(bytes);
    default:
      break;
  }
  const SingleByteIndex* index = single_byte_index(encoding);
  if (index == nullptr) logging::panic("an encoding without a decoder");
  return decode_single_byte(*index, bytes);
}

std::string decode_html_body(std::optional<std::string_view> content_type, std::string_view body) {
  Encoding encoding = declared_encoding(content_type).value_or(Encoding::Utf8);
  if (const auto mark = byte_order_mark(body)) {
    encoding = mark->encoding;
    body.remove_prefix(mark->length);
  }
  return decode(encoding, body);
}

}  // namespace tavrell_downloader::web::encoding
