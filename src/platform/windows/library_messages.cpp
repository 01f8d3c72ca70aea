#include "platform/library_messages.hpp"

namespace tavrell_downloader::platform {

// The Windows services the program uses report through return values only; no library
// of theirs writes to the console.
void route_library_messages_to(LibraryMessageSink /*sink*/) {}

}  // namespace tavrell_downloader::platform
