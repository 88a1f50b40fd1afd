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

class Args {
public:
  // Parses the arguments text of a call. A text that is not one JSON object fails
  // the call the way a badly typed argument does.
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
  template <class T> struct is_optional : std::false_type {};
  template <class T> struct is_optional<std::optional<T>> : std::true_type {};
  Error failure(std::string_view key, const std::string& reason) const;
  std::optional<std::string> duplicate(std::string_view key) const;

  std::string command_;
  Json object_;
  // Argument key → reason, for arguments whose record repeated a key.
  std::map<std::string, std::string, std::less<>> duplicates_;
};

}  // namespace commands
