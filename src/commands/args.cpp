#include "commands/args.hpp"

#include <set>
#include <vector>

namespace commands {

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
  Json object;
  std::string cmd(command);
  if (text.empty()) {
    object = Json::object();
  } else {
    try {
      object = Json::parse(text.begin(), text.end(), watch);
    } catch (const Json::exception& e) {
      return fail(Error::invalid("invalid args for command `" + cmd + "`: " + e.what()));
    }
  }
  if (object.is_null()) object = Json::object();
  if (!object.is_object())
    return fail(Error::invalid("invalid args for command `" + cmd + "`: " +
                               json_read::invalid_type(object, "a map").error()));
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
