#pragma once

#include <string_view>

namespace tavrell_downloader::platform {

// A message that a system library would otherwise print on the terminal (GLib and the
// libraries built on it: libsecret, GIO's D-Bus code), so that the screen shows only the
// program's own texts.
struct LibraryMessage {
  enum class Severity { Error, Warning, Info };
  Severity severity;
  std::string_view level;   // the library's own name for it, such as "CRITICAL"
  std::string_view domain;  // the library that spoke
  std::string_view text;
};

using LibraryMessageSink = void (*)(const LibraryMessage& message);

// From now on such messages go to `sink` instead of the terminal; their debug chatter is
// dropped, as the libraries themselves drop it by default. Takes effect once per process;
// later calls change nothing. Call it before the first use of such a library.
void route_library_messages_to(LibraryMessageSink sink);

}  // namespace tavrell_downloader::platform
