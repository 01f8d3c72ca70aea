#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace tavrell_downloader::web::encoding {

// The UTF-8 text a legacy decoder writes, character by character. Decoding a page is a hot
// loop, so writing goes straight into a buffer with room for a few characters more, which
// grows only when a text is larger than its bytes' count suggested.
class DecodedText {
 public:
  explicit DecodedText(std::size_t byte_count) : text_(byte_count + byte_count / 2 + minimum_room, '\0') {}

  void append_ascii(unsigned char byte) {
    make_room();
    text_[size_++] = static_cast<char>(byte);
  }

  void append(char32_t code_point) {
    make_room();
    if (code_point < 0x80) {
      put(code_point);
    } else if (code_point < 0x800) {
      put(0xC0 | (code_point >> 6));
      put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      put(0xE0 | (code_point >> 12));
      put(0x80 | ((code_point >> 6) & 0x3F));
      put(0x80 | (code_point & 0x3F));
    } else {
      put(0xF0 | (code_point >> 18));
      put(0x80 | ((code_point >> 12) & 0x3F));
      put(0x80 | ((code_point >> 6) & 0x3F));
      put(0x80 | (code_point & 0x3F));
    }
  }

  // The code point, or U+FFFD when the bytes stood for none.
  void append(std::optional<char32_t> code_point) { append(code_point.value_or(U'\uFFFD')); }

  void append_error() { append(U'\uFFFD'); }

  std::string take() && {
    text_.resize(size_);
    return std::move(text_);
  }

 private:
  static constexpr std::size_t minimum_room = 8;  // two characters of four bytes

  void make_room() {
    if (text_.size() - size_ < minimum_room) text_.resize(text_.size() * 2);
  }

  void put(char32_t byte) { text_[size_++] = static_cast<char>(byte); }

  std::string text_;
  std::size_t size_ = 0;
};

}  // namespace tavrell_downloader::web::encoding
