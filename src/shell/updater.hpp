#pragma once
// The update checker behind "plugin:updater|..." and "plugin:resources|close": asks the
// update endpoint for a newer version, downloads its package to a file beside the program
// with progress events, and installs it only once it has passed every check: the minisign
// signature (made for the package's file name), and an executable for this computer that
// states a newer version than the running one (shell/package_check.hpp).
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
#include "shell/package_file.hpp"
#include "shell/semver.hpp"
#include "shell/update_manifest.hpp"

namespace shell {

struct UpdaterSettings {
  std::string endpoint;    // address of the manifest
  std::string public_key;  // minisign public key, as the configuration carries it
  Version current;
  std::string target{update_target()};
  std::filesystem::path executable;  // the file an update replaces
  // Plain http for the manifest and the package: only test builds, whose update servers
  // run on 127.0.0.1; the program itself takes https addresses only.
  bool allow_plain_http = false;
  // The whole download of a package, however steadily it arrives.
  long package_time_limit_seconds = 30 * 60;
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
  // Downloads and checks the offered package, keeping it beside the program for install.
  Status download(std::int64_t rid, const UpdateEvents& events);
  Status install(std::int64_t rid);
  // Releases an offer (and removes a package kept for it).
  Status close(std::int64_t rid);

  const UpdaterSettings& settings() const { return settings_; }

private:
  struct Offer {
    UpdateManifest manifest;
    std::optional<PackageFile> package;  // downloaded and checked
  };
  Result<UpdateManifest> offered(std::int64_t rid);

  UpdaterSettings settings_;
  std::mutex mutex_;
  std::map<std::int64_t, Offer> offers_;
  std::int64_t next_rid_ = 1;
};

// One "plugin:updater|COMMAND" or "plugin:resources|close" call with its arguments.
Result<Json> updater_command(Updater& updater, std::string_view group, std::string_view command, const Json& args,
                             const UpdateEvents& events);

}  // namespace shell
