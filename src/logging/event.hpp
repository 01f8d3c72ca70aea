#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "logging/field.hpp"
#include "logging/level.hpp"

// Structured log events. Each module logs under its own target, the module's namespace:
//
//   constexpr std::string_view log_target = "tavrell_downloader::batch";
//   logging::info(log_target, "invoice download started",
//                 {{"invoice_id", logging::text(safe_id)}, {"invoice_index", index + 1},
//                  {"order_date", logging::display(invoice.order_date)}});
//
// Logging is best-effort: these calls never fail and never throw.
namespace tavrell_downloader::logging {

struct Event {
  Level level;
  std::string_view target;
  std::string_view message;
  std::span<const Field> fields;
};

// Whether a target belongs to this program: "tavrell_downloader" itself or a module below
// it. Events of every other target are dropped, whatever their level.
bool application_target(std::string_view target);

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields = {}) noexcept;

// `logging::info(target, message, fields)` and its siblings, one per level.
struct LevelEmitter {
  Level level;
  void operator()(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) const noexcept {
    emit(level, target, message, fields);
  }
};

inline constexpr LevelEmitter error{Level::Error};
inline constexpr LevelEmitter warn{Level::Warn};
inline constexpr LevelEmitter info{Level::Info};
inline constexpr LevelEmitter debug{Level::Debug};
inline constexpr LevelEmitter trace{Level::Trace};

}  // namespace tavrell_downloader::logging
