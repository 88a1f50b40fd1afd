#include "commands/args.hpp"

#include <set>
#include <vector>

namespace commands {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

Error arguments_failure(std::string_view command, const std::string& reason) {
  return Error::invalid("invalid args for command `" + std::string(command) + "`: " + reason);
}

}  // namespace

Result<Json> read_arguments(std::string_view command, std::string_view text, const Json::parser_callback_t& watch) {
  if (text.starts_with(byte_order_mark))
    return fail(arguments_failure(command, "a byte-order mark stands before the arguments, expected a map"));
  // A container too deep is left out of the result (the parser itself doesn't recurse) and
  // fails the call once the text has been read.
  bool too_deep = false;
  auto guard = [&](int depth, Json::parse_event_t event, Json& parsed) {
    bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= max_argument_depth) {
      too_deep = true;
      return false;
    }
    return watch ? watch(depth, event, parsed) : true;
  };
  Json object;
  try {
    object = Json::parse(text.begin(), text.end(), guard);
  } catch (const Json::exception& e) {
    return fail(arguments_failure(command, e.what()));
  }
  if (too_deep)
    return fail(arguments_failure(command, "nested more than " + std::to_string(max_argument_depth) +
                                               " levels deep, expected a map of arguments"));
  if (!object.is_object()) return fail(arguments_failure(command, json_read::invalid_type(object, "a map").error()));
  return object;
}

Result<Args> Args::parse(std::string_view command, std::string_view text) {
  // Tracks the keys of every object being read, so a record that names a field twice is refused.
  std::vector<std::set<std::string>> open_objects;
  std::string top_key;
  std::map<std::string, std::string, std::less<>> duplicates;
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        auto key = parsed.get<std::string>();
        if (depth == 1) top_key = key;
        if (!open_objects.empty() && !open_objects.back().insert(key).second)
          duplicates.emplace(top_key, "duplicate field `" + key + "`");
        break;
      }
      default: break;
    }
    return true;
  };
  BEX_ASSIGN(Json object, read_arguments(command, text, watch));
  Args args(command, std::move(object));
  args.duplicates_ = std::move(duplicates);
  return args;
}

Error Args::failure(std::string_view key, const std::string& reason) const {
  return Error::invalid("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

std::optional<std::string> Args::duplicate(std::string_view key) const {
  auto it = duplicates_.find(key);
  if (it == duplicates_.end()) return std::nullopt;
  return it->second;
}

}  // namespace commands
