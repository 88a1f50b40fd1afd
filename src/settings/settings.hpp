#pragma once
// The application-wide settings file settings.json: one JSON object of string values,
// keys in ascending order. The AI-service keys live in the platform credential store.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"

namespace settings {

class Settings {
public:
  // Never fails: a missing, unreadable or damaged file loads as an empty object.
  static Settings load(const std::filesystem::path& data_dir);
  // A key's text; absent when missing or not a JSON string.
  std::optional<std::string> get(std::string_view key) const;
  // With a text the key holds it; without one the key is removed.
  void set(std::string_view key, std::optional<std::string> value);
  // Writes the whole file in one step (temporary file, then rename).
  Status save(const std::filesystem::path& data_dir) const;

private:
  nlohmann::json object_ = nlohmann::json::object();  // std::map-backed: keys sorted
};

// One load-change-save, serialised across the process so concurrent changes all survive.
Status update(const std::filesystem::path& data_dir, const std::function<Status(Settings&)>& change);

}  // namespace settings
