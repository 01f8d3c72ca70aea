#include "platform/linux/glib_log_route.hpp"

#include <glib.h>

#include <mutex>
#include <string_view>

#include "logging/event.hpp"
#include "logging/safe_context.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::platform";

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

logging::Level our_level(GLogLevelFlags level) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) return logging::Level::Error;
  if ((level & G_LOG_LEVEL_WARNING) != 0) return logging::Level::Warn;
  return logging::Level::Info;
}

GLogWriterOutput write_to_application_log(GLogLevelFlags level, const GLogField* fields, gsize count,
                                          gpointer /*user_data*/) {
  // Debug chatter is what GLib itself hides unless asked for; so do we.
  if ((level & G_LOG_LEVEL_DEBUG) != 0) return G_LOG_WRITER_HANDLED;
  std::string_view domain;
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (key == "GLIB_DOMAIN") domain = field_text(fields[i]);
    if (key == "MESSAGE") message = field_text(fields[i]);
  }
  const std::string safe_message = logging::safe_context(message);
  logging::emit(our_level(level), log_target, "library message",
                {{"domain", logging::text(domain)},
                 {"level", logging::display(level_name(level))},
                 {"message", logging::text(safe_message)}});
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_log_to_application_log() {
  static std::once_flag routed;
  std::call_once(routed, [] { g_log_set_writer_func(write_to_application_log, nullptr, nullptr); });
}

}  // namespace tavrell_downloader::platform
