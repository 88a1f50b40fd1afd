#include "settings/settings.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "files/replace_file.hpp"
#include "settings/credential_store.hpp"

namespace settings {
namespace {

constexpr const char* file_name = "settings.json";

std::string key_entry(std::string_view service) { return std::string(service) + "_api_key"; }

bool is_service(std::string_view service) {
  return std::find(std::begin(service_ids), std::end(service_ids), service) != std::end(service_ids);
}

Error unknown_service(std::string_view service) { return Error::invalid("Unknown service: " + std::string(service)); }

std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

bool is_key_entry(std::string_view name) {
  for (auto service : service_ids)
    if (name == key_entry(service)) return true;
  return false;
}

std::string file_text(const nlohmann::json& object) { return object.dump(2, ' ', false); }

Settings Settings::load(const std::filesystem::path& data_dir) {
  Settings settings;
  std::ifstream in(data_dir / file_name, std::ios::binary);
  if (!in) return settings;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return settings;
  // The parser refuses text that isn't valid UTF-8 as well as text that isn't JSON.
  auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (parsed.is_object()) settings.object_ = std::move(parsed);
  return settings;
}

std::optional<std::string> Settings::get(std::string_view key) const {
  if (is_key_entry(key)) return std::nullopt;
  auto it = object_.find(key);
  if (it == object_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void Settings::set(std::string_view key, std::optional<std::string> value) {
  if (is_key_entry(key)) {
    key_changes_.insert_or_assign(std::string(key), non_empty(std::move(value)));
    // Whatever an earlier version left in the file goes with the next save.
    if (auto it = object_.find(key); it != object_.end()) object_.erase(it);
    return;
  }
  if (value) {
    object_[std::string(key)] = std::move(*value);
  } else if (auto it = object_.find(key); it != object_.end()) {
    object_.erase(it);
  }
}

Status Settings::save(const std::filesystem::path& data_dir) const {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail(Error::io(ec.message()));

  CredentialStore* store = nullptr;
  auto credentials = [&]() -> CredentialStore& {
    if (!store) store = &credential_store();
    return *store;
  };
  nlohmann::json written = object_;
  std::vector<std::string> to_forget;
  for (auto service : service_ids) {
    std::string name = key_entry(service);
    if (auto change = key_changes_.find(name); change != key_changes_.end()) {
      // A new key goes into the store before the file lets go of any old one.
      if (change->second) {
        BEX_TRY(credentials().set(name, *change->second));
      } else {
        to_forget.push_back(name);
      }
      written.erase(name);
      continue;
    }
    // A key an earlier version wrote in plain text moves into the store. The store's own key,
    // when it has one, is the one in use, so the plain copy is simply dropped. When the store
    // can't take it, it stays where it was rather than being lost.
    auto plain = written.find(name);
    if (plain == written.end() || !plain->is_string() || plain->get<std::string>().empty()) continue;
    auto held = credentials().get(name);
    if (!held) continue;
    if (!*held || (*held)->empty()) {
      if (!credentials().set(name, plain->get<std::string>())) continue;
    }
    written.erase(name);
  }

  std::string text;
  try {
    text = file_text(written);
  } catch (const nlohmann::json::exception& e) {
    return fail(Error::json(e.what()));
  }
  BEX_TRY(files::replace_file(data_dir / file_name, {text}));
  // A removed key leaves the store only once the file no longer holds a copy of it.
  for (const auto& name : to_forget) BEX_TRY(credentials().remove(name));
  return {};
}

Result<std::optional<std::string>> Settings::key(std::string_view service) const {
  if (!is_service(service)) return fail(unknown_service(service));
  std::string name = key_entry(service);
  if (auto change = key_changes_.find(name); change != key_changes_.end()) return change->second;
  BEX_ASSIGN(auto held, credential_store().get(name));
  if (held && !held->empty()) return held;
  if (auto plain = object_.find(name); plain != object_.end() && plain->is_string())
    return non_empty(plain->get<std::string>());
  return std::optional<std::string>();
}

Status Settings::set_key(std::string_view service, std::optional<std::string> key) {
  if (!is_service(service)) return fail(unknown_service(service));
  set(key_entry(service), std::move(key));
  return {};
}

std::optional<std::string> Settings::model(std::string_view service) const {
  return non_empty(get(std::string(service) + "_model"));
}

Status Settings::set_model(std::string_view service, std::optional<std::string> model) {
  if (!is_service(service)) return fail(unknown_service(service));
  set(std::string(service) + "_model", non_empty(std::move(model)));
  return {};
}

Result<std::optional<std::string>> Settings::provider() const {
  if (auto chosen = get("scan_provider"); chosen && is_service(*chosen)) {
    BEX_ASSIGN(auto chosen_key, key(*chosen));
    if (chosen_key) return chosen;
  }
  for (auto service : service_ids) {
    BEX_ASSIGN(auto service_key, key(service));
    if (service_key) return std::optional<std::string>(service);
  }
  return std::optional<std::string>();
}

Status update(const std::filesystem::path& data_dir, const std::function<Status(Settings&)>& change) {
  static std::mutex file_lock;
  std::lock_guard lock(file_lock);
  Settings settings = Settings::load(data_dir);
  BEX_TRY(change(settings));
  return settings.save(data_dir);
}

}  // namespace settings
