#include "settings/secret_service.hpp"

#include <libsecret/secret.h>

#include <mutex>

namespace settings {
namespace {

// Items are found by the entry name alone, under the application's own schema.
const SecretSchema* api_key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "ca.bexlor.accounting.ApiKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

Error failure_of(GError* error, std::string_view fallback) {
  std::string reason = error && error->message ? error->message : std::string(fallback);
  if (error) g_error_free(error);
  return store_unreachable(reason);
}

// Calls are made one at a time: commands on several worker threads may reach the store at once.
class SecretServiceStore final : public CredentialStore {
public:
  Result<std::optional<std::string>> get(std::string_view name) override {
    std::lock_guard lock(mutex_);
    std::string key(name);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(api_key_schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error) return fail(failure_of(error, ""));
    if (!secret) return std::optional<std::string>();
    std::string value(secret);
    secret_password_free(secret);
    return std::optional<std::string>(std::move(value));
  }

  Status set(std::string_view name, std::string_view secret) override {
    std::lock_guard lock(mutex_);
    std::string key(name);
    std::string value(secret);
    std::string label = "Bexlor Accounting: " + key;
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(api_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 value.c_str(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error || !stored) return fail(failure_of(error, "the keyring stayed locked"));
    return {};
  }

  Status remove(std::string_view name) override {
    std::lock_guard lock(mutex_);
    std::string key(name);
    GError* error = nullptr;
    // FALSE without an error only means there was nothing to forget.
    secret_password_clear_sync(api_key_schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error) return fail(failure_of(error, ""));
    return {};
  }

private:
  std::mutex mutex_;
};

}  // namespace

CredentialStore& secret_service_store() {
  static SecretServiceStore store;
  return store;
}

}  // namespace settings
