#pragma once
// The one shape of a command body that works on the open company: run one operation under the
// lock, after the command's module check, and answer its result as JSON.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/dispatch.hpp"
#include "commands/module_helpers.hpp"
#include "error.hpp"
#include "json.hpp"

namespace commands {

// A value as the command interface writes it: a number, text or truth value as itself, none as
// null, a list as an array, a record through its own to_json.
template <class T>
Json to_answer(const T& value) {
  if constexpr (std::same_as<T, Json> || std::same_as<T, std::string> || std::same_as<T, bool> ||
                std::is_arithmetic_v<T>) {
    return Json(value);
  } else {
    return to_json(value);
  }
}

template <class T>
Json to_answer(const std::optional<T>& value) {
  return value ? to_answer(*value) : Json(nullptr);
}

template <class T>
Json to_answer(const std::vector<T>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(to_answer(value));
  return out;
}

// An operation's result as the command's answer; nothing answers null.
template <class T>
Result<Json> to_answer(Result<T> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  if constexpr (std::is_void_v<T>) {
    return Json(nullptr);
  } else {
    return to_answer(*result);
  }
}

// Runs op(conn) on the open company with the lock held, after the module check of the command
// being run, and answers op's result.
template <class F>
Result<Json> answer(Context& ctx, F&& op) {
  return with_module(ctx.state, ctx.module, [&](db::Connection& conn) { return to_answer(op(conn)); });
}

}  // namespace commands
