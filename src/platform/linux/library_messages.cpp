#include "platform/library_messages.hpp"

#include <glib.h>

#include <mutex>
#include <string_view>

namespace tavrell_downloader::platform {
namespace {

std::string_view field_text(const GLogField& field) {
  if (field.value == nullptr) return {};
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(field.length));
}

std::string_view level_name(GLogLevelFlags level) {
  if ((level & G_LOG_LEVEL_ERROR) != 0) return "ERROR";
  if ((level & G_LOG_LEVEL_CRITICAL) != 0) return "CRITICAL";
  if ((level & G_LOG_LEVEL_WARNING) != 0) return "WARNING";
  if ((level & G_LOG_LEVEL_MESSAGE) != 0) return "MESSAGE";
  return "INFO";
}

LibraryMessage::Severity severity(GLogLevelFlags level) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) return LibraryMessage::Severity::Error;
  if ((level & G_LOG_LEVEL_WARNING) != 0) return LibraryMessage::Severity::Warning;
  return LibraryMessage::Severity::Info;
}

GLogWriterOutput pass_to_sink(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer user_data) {
  if ((level & G_LOG_LEVEL_DEBUG) != 0) return G_LOG_WRITER_HANDLED;
  LibraryMessage message{severity(level), level_name(level), {}, {}};
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (key == "GLIB_DOMAIN") message.domain = field_text(fields[i]);
    if (key == "MESSAGE") message.text = field_text(fields[i]);
  }
  reinterpret_cast<LibraryMessageSink>(user_data)(message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_library_messages_to(LibraryMessageSink sink) {
  static std::once_flag routed;
  std::call_once(routed, [sink] { g_log_set_writer_func(pass_to_sink, reinterpret_cast<gpointer>(sink), nullptr); });
}

}  // namespace tavrell_downloader::platform
