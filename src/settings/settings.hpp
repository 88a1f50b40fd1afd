#pragma once
// The application-wide settings file settings.json: one JSON object of string values,
// keys in ascending order. The AI-service keys live in the platform credential store.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"

namespace settings {

// Ids of the AI document-reading services whose keys and models the settings hold, in order.
inline constexpr std::string_view service_ids[] = {"anthropic", "openai", "gemini"};

// Whether an entry name is one of the services' keys ("anthropic_api_key", ...), which are kept
// in the credential store and never written to the file.
bool is_key_entry(std::string_view name);

class Settings {
public:
  // Never fails: a missing, unreadable or damaged file loads as an empty object.
  static Settings load(const std::filesystem::path& data_dir);
  // A key's text; absent when missing or not a JSON string. Service keys read as absent here:
  // they are read with key().
  std::optional<std::string> get(std::string_view key) const;
  // With a text the key holds it; without one the key is removed. A service key is kept for
  // the credential store and goes there at save().
  void set(std::string_view key, std::optional<std::string> value);
  // Writes the whole file in one step (temporary file, then rename), after handing changed
  // service keys, and any still found in the file, to the credential store.
  Status save(const std::filesystem::path& data_dir) const;

  // A service's key: as changed since loading, else from the credential store, else from an
  // entry left in the file by an earlier version. Empty counts as none.
  Result<std::optional<std::string>> key(std::string_view service) const;
  // Sets (or, with none or an empty text, removes) a service's key; stored at save().
  Status set_key(std::string_view service, std::optional<std::string> key);
  // The stored model entry of a service when it is a non-empty text.
  std::optional<std::string> model(std::string_view service) const;
  // Stores a service's model; none or an empty text removes the entry.
  Status set_model(std::string_view service, std::optional<std::string> model);
  // The chosen service (scan_provider) when it has a key, else the first service with a key.
  Result<std::optional<std::string>> provider() const;

private:
  nlohmann::json object_ = nlohmann::json::object();  // std::map-backed: keys sorted
  // Service keys set or removed since loading: entry name → new key, or none for removed.
  std::map<std::string, std::optional<std::string>, std::less<>> key_changes_;
};

// The text save() writes for an object: two-space indent, no line break at the end.
std::string file_text(const nlohmann::json& object);

// One load-change-save, serialised across the process so concurrent changes all survive.
// A failing change saves nothing. change must not call update() itself.
Status update(const std::filesystem::path& data_dir, const std::function<Status(Settings&)>& change);

}  // namespace settings
