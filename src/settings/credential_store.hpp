#pragma once
// Where the AI-service keys of the settings are kept: the platform's credential store
// (the Secret Service on Linux), never settings.json.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace settings {

class CredentialStore {
public:
  virtual ~CredentialStore() = default;
  // The secret kept under name; none when there is none.
  virtual Result<std::optional<std::string>> get(std::string_view name) = 0;
  // Keeps secret under name, replacing an earlier one.
  virtual Status set(std::string_view name, std::string_view secret) = 0;
  // Forgets the secret under name; forgetting an absent one is not an error.
  virtual Status remove(std::string_view name) = 0;
};

// The store the settings use: the desktop's Secret Service, unless a test put another in its place.
CredentialStore& credential_store();

// The failure every store reports when it can't be used; reason says why.
Error store_unreachable(std::string_view reason);

// Secrets held in memory for the life of the process; for tests and the test host.
class MemoryCredentialStore final : public CredentialStore {
public:
  Result<std::optional<std::string>> get(std::string_view name) override;
  Status set(std::string_view name, std::string_view secret) override;
  Status remove(std::string_view name) override;
  // While set, every call fails as an unreachable store does.
  void set_unreachable(bool unreachable);
  // Everything held, for checking what was kept.
  std::map<std::string, std::string> contents();

private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> secrets_;
  bool unreachable_ = false;
};

namespace testing {
// Puts store in place of the Secret Service for the whole process; nullptr goes back to it.
void use_credential_store(CredentialStore* store);
}  // namespace testing

}  // namespace settings
