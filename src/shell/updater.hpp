#pragma once
// The update checker behind "plugin:updater|..." and "plugin:resources|close": asks the
// update endpoint for a newer version, downloads its package with progress events,
// verifies the minisign signature and only then replaces the program's executable.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "error.hpp"
#include "json.hpp"
#include "shell/minisign.hpp"
#include "shell/semver.hpp"
#include "shell/update_manifest.hpp"

namespace shell {

struct UpdaterSettings {
  std::string endpoint;    // address of the manifest
  std::string public_key;  // minisign public key, as the configuration carries it
  Version current;
  std::string target{update_target()};
  std::filesystem::path executable;  // the file an update replaces
};

// {"event":"Started","data":{"contentLength":N|null}}, {"event":"Progress","data":{"chunkLength":N}},
// {"event":"Finished"}
using UpdateEvents = std::function<void(const Json&)>;

class Updater {
public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // Null when the program is up to date; otherwise the offer, with the resource id
  // ("rid") that the other calls take: {rid, currentVersion, version, date, body, rawJson}.
  Result<Json> check();
  // Downloads and verifies the offered package, keeping it for install.
  Status download(std::int64_t rid, const UpdateEvents& events);
  Status install(std::int64_t rid);
  // Releases an offer (and a package kept for it).
  Status close(std::int64_t rid);

  const UpdaterSettings& settings() const { return settings_; }

private:
  struct Offer {
    UpdateManifest manifest;
    std::optional<std::string> package;  // downloaded and verified
  };
  Result<UpdateManifest> offered(std::int64_t rid);

  UpdaterSettings settings_;
  std::mutex mutex_;
  std::map<std::int64_t, Offer> offers_;
  std::int64_t next_rid_ = 1;
};

// Writes the new executable beside the old one and renames it into place, so the
// program file is at every moment either the old one or the new one, complete.
Status replace_executable(const std::filesystem::path& executable, std::string_view contents);

// One "plugin:updater|COMMAND" or "plugin:resources|close" call with its arguments.
Result<Json> updater_command(Updater& updater, std::string_view group, std::string_view command, const Json& args,
                             const UpdateEvents& events);

}  // namespace shell
