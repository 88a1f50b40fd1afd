#pragma once
// The named arguments of one command call, read one by one by key.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace commands {

// The readers after the parse recurse, so arguments may not nest deeper than this; the
// records of the command interface need a handful of levels.
inline constexpr int max_argument_depth = 64;

// The arguments text of one call, for the commands and the shell's own services alike: exactly
// one JSON object. Anything else fails with the invalid-args text naming the command: empty
// text, null, a list, a leading byte-order mark (which the JSON reader would pass over),
// nesting deeper than max_argument_depth. `watch` sees the parse as nlohmann's callback does.
Result<Json> read_arguments(std::string_view command, std::string_view text,
                            const Json::parser_callback_t& watch = nullptr);

class Args {
public:
  // Parses the arguments text of a call (see read_arguments).
  static Result<Args> parse(std::string_view command, std::string_view text);
  Args(std::string_view command, Json object) : command_(command), object_(std::move(object)) {}

  // A required argument: absent, null or ill-typed fails with the invalid-args text.
  template <class T>
  Result<T> get(std::string_view key) const {
    if (auto dup = duplicate(key)) return fail(failure(key, *dup));
    auto it = object_.find(key);
    if (it == object_.end()) {
      if constexpr (is_optional<T>::value) return T();
      return fail(failure(key, "command " + command_ + " missing required key " + std::string(key)));
    }
    auto value = json_read::read<T>(*it);
    if (!value) return fail(failure(key, value.error()));
    return std::move(*value);
  }

  const std::string& command() const { return command_; }
  const Json& object() const { return object_; }

private:
  template <class T>
  struct is_optional : std::false_type {};
  template <class T>
  struct is_optional<std::optional<T>> : std::true_type {};
  Error failure(std::string_view key, const std::string& reason) const;
  std::optional<std::string> duplicate(std::string_view key) const;

  std::string command_;
  Json object_;
  // Argument key → reason, for arguments whose record repeated a key.
  std::map<std::string, std::string, std::less<>> duplicates_;
};

}  // namespace commands
