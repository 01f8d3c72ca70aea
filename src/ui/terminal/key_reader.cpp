#include "ui/terminal/key_reader.hpp"

#include "platform/terminal.hpp"

namespace tavrell_downloader::ui::terminal {

std::expected<Key, std::error_code> KeyReader::read() {
  for (;;) {
    if (const auto key = decoder_.next()) return *key;

    std::optional<std::chrono::milliseconds> timeout;
    switch (decoder_.pending()) {
      case KeyDecoder::Pending::LoneEscape:
        timeout = lone_escape_delay;
        break;
      case KeyDecoder::Pending::Partial:
        timeout = partial_key_delay;
        break;
      case KeyDecoder::Pending::None:
        break;
    }
    auto bytes = platform::read_input(timeout);
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->empty()) {
      if (const auto key = decoder_.expire()) return *key;
      continue;
    }
    decoder_.feed(*bytes);
  }
}

}  // namespace tavrell_downloader::ui::terminal
