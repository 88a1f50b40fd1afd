#include "settings/credential_store.hpp"

#include <atomic>

#include "settings/secret_service.hpp"

namespace settings {
namespace {
std::atomic<CredentialStore*> replacement{nullptr};
}

CredentialStore& credential_store() {
  if (auto* store = replacement.load()) return *store;
  return secret_service_store();
}

Error store_unreachable(std::string_view reason) {
  return Error::invalid("Couldn't reach the system keyring, where API keys are kept (" + std::string(reason) +
                        "). Make sure it is running and unlocked, then try again.");
}

void testing::use_credential_store(CredentialStore* store) { replacement.store(store); }

Result<std::optional<std::string>> MemoryCredentialStore::get(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (unreachable_) return fail(store_unreachable("test store switched off"));
  auto it = secrets_.find(name);
  if (it == secrets_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status MemoryCredentialStore::set(std::string_view name, std::string_view secret) {
  std::lock_guard lock(mutex_);
  if (unreachable_) return fail(store_unreachable("test store switched off"));
  secrets_.insert_or_assign(std::string(name), std::string(secret));
  return {};
}

Status MemoryCredentialStore::remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (unreachable_) return fail(store_unreachable("test store switched off"));
  if (auto it = secrets_.find(name); it != secrets_.end()) secrets_.erase(it);
  return {};
}

void MemoryCredentialStore::set_unreachable(bool unreachable) {
  std::lock_guard lock(mutex_);
  unreachable_ = unreachable;
}

std::map<std::string, std::string> MemoryCredentialStore::contents() {
  std::lock_guard lock(mutex_);
  return {secrets_.begin(), secrets_.end()};
}

}  // namespace settings
