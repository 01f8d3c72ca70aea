#include "web/url/ipv6.hpp"

#include <cstddef>
#include <utility>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::url {
namespace {

class Ipv6Parser {
 public:
  explicit Ipv6Parser(std::string_view input) : input_(input) {}

  std::optional<Ipv6Address> run() {
    if (at() == ':') {
      if (peek(1) != ':') return std::nullopt;
      pointer_ += 2;
      compress_ = ++piece_index_;
    }
    while (!at_end()) {
      if (!parse_piece()) return std::nullopt;
      if (ipv4_tail_done_) break;
    }
    if (compress_) {
      move_compressed_pieces();
    } else if (piece_index_ != 8) {
      return std::nullopt;
    }
    return address_;
  }

 private:
  static constexpr int end = -1;

  bool at_end() const { return pointer_ >= input_.size(); }
  int peek(std::size_t offset) const {
    const std::size_t index = pointer_ + offset;
    return index < input_.size() ? static_cast<unsigned char>(input_[index]) : end;
  }
  int at() const { return peek(0); }

  bool parse_piece() {
    if (piece_index_ == 8) return false;
    if (at() == ':') {
      if (compress_) return false;
      ++pointer_;
      compress_ = ++piece_index_;
      return true;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end()) {
      const auto digit = hex_digit_value(input_[pointer_]);
      if (!digit) break;
      value = value * 0x10 + *digit;
      ++pointer_;
      ++length;
    }
    if (at() == '.') {
      if (length == 0) return false;
      pointer_ -= length;
      ipv4_tail_done_ = true;
      return parse_ipv4_tail();
    }
    if (at() == ':') {
      ++pointer_;
      if (at_end()) return false;
    } else if (!at_end()) {
      return false;
    }
    address_[piece_index_++] = static_cast<std::uint16_t>(value);
    return true;
  }

  bool parse_ipv4_tail() {
    if (piece_index_ > 6) return false;
    int numbers_seen = 0;
    while (!at_end()) {
      if (numbers_seen > 0) {
        if (at() != '.' || numbers_seen >= 4) return false;
        ++pointer_;
      }
      const auto piece = parse_decimal_octet();
      if (!piece) return false;
      address_[piece_index_] = static_cast<std::uint16_t>(address_[piece_index_] * 0x100 + *piece);
      ++numbers_seen;
      if (numbers_seen == 2 || numbers_seen == 4) ++piece_index_;
    }
    return numbers_seen == 4;
  }

  // One decimal number of the IPv4 tail: no leading zeros, at most 255.
  std::optional<unsigned> parse_decimal_octet() {
    if (at_end() || !is_ascii_digit(input_[pointer_])) return std::nullopt;
    std::optional<unsigned> octet;
    while (!at_end() && is_ascii_digit(input_[pointer_])) {
      const unsigned digit = static_cast<unsigned>(input_[pointer_] - '0');
      if (!octet) {
        octet = digit;
      } else if (*octet == 0) {
        return std::nullopt;
      } else {
        octet = *octet * 10 + digit;
      }
      if (*octet > 255) return std::nullopt;
      ++pointer_;
    }
    return octet;
  }

  void move_compressed_pieces() {
    std::size_t swaps = piece_index_ - *compress_;
    std::size_t index = 7;
    while (index != 0 && swaps > 0) {
      std::swap(address_[index], address_[*compress_ + swaps - 1]);
      --index;
      --swaps;
    }
  }

  std::string_view input_;
  std::size_t pointer_ = 0;
  Ipv6Address address_{};
  std::size_t piece_index_ = 0;
  std::optional<std::size_t> compress_;
  bool ipv4_tail_done_ = false;
};

struct ZeroRun {
  std::size_t start = 0;
  std::size_t length = 0;
};

ZeroRun longest_zero_run(const Ipv6Address& address) {
  ZeroRun best;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < address.size() && address[j] == 0) ++j;
    if (j - i > best.length) best = {i, j - i};
    i = j;
  }
  return best;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view input) { return Ipv6Parser(input).run(); }

std::string serialize_ipv6(const Ipv6Address& address) {
  const ZeroRun run = longest_zero_run(address);
  const bool compress = run.length >= 2;
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress && i == run.start) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string piece;
    for (unsigned value = address[i]; piece.empty() || value != 0; value >>= 4) {
      piece.insert(piece.begin(), digits[value & 0xF]);
    }
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace tavrell_downloader::web::url
