#pragma once

#include <expected>
#include <utility>

// Early return for std::expected, so that a chain of fallible steps reads as a list of steps.
//
//   TRY(save(file));                      // returns the error of save() to the caller
//   TRY_ASSIGN(auto page, read(client));  // declares page, or returns the error
//
// The caller's error type must be constructible from the callee's.

#define TVX_TRY_CONCAT_INNER(a, b) a##b
#define TVX_TRY_CONCAT(a, b) TVX_TRY_CONCAT_INNER(a, b)

#define TRY(expression)                                                  \
  do {                                                                   \
    if (auto&& tvx_try_result = (expression); !tvx_try_result) {         \
      return std::unexpected(std::move(tvx_try_result).error());         \
    }                                                                    \
  } while (false)

#define TRY_ASSIGN_IMPL(result, declaration, expression)                 \
  auto result = (expression);                                            \
  if (!result) {                                                         \
    return std::unexpected(std::move(result).error());                   \
  }                                                                      \
  declaration = std::move(*result)

#define TRY_ASSIGN(declaration, expression) \
  TRY_ASSIGN_IMPL(TVX_TRY_CONCAT(tvx_try_result_, __LINE__), declaration, expression)
