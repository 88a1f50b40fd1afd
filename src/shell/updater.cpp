#include "shell/updater.hpp"

#include "shell/http_get.hpp"
#include "shell/package_check.hpp"

namespace shell {
namespace {

constexpr std::size_t max_manifest_bytes = 1 << 20;
constexpr std::size_t max_package_bytes = std::size_t(1) << 30;

Error no_longer_there(std::int64_t rid) {
  return Error::shell("The update offer " + std::to_string(rid) + " is no longer there.");
}

Result<std::int64_t> rid_of(const Json& args) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer()) return fail(Error::shell("The update to install is not named."));
  return it->get<std::int64_t>();
}

}  // namespace

Result<Json> Updater::check() {
  BEX_ASSIGN(HttpAnswer answer, http_get({.url = settings_.endpoint,
                                          .what = "the update server",
                                          .total_timeout_seconds = 30,
                                          .max_bytes = max_manifest_bytes,
                                          .allow_plain_http = settings_.allow_plain_http}));
  if (answer.status == 204) return Json(nullptr);
  if (answer.status != 200)
    return fail(Error::shell("The update server answered with status " + std::to_string(answer.status) + "."));
  BEX_ASSIGN(UpdateManifest manifest, parse_manifest(answer.body, settings_.target, settings_.allow_plain_http));
  if (!newer_than(manifest.version, settings_.current)) return Json(nullptr);
  Json offer = Json::object();
  std::lock_guard lock(mutex_);
  std::int64_t rid = next_rid_++;
  offer["rid"] = rid;
  offer["currentVersion"] = settings_.current.text();
  offer["version"] = manifest.version_text;
  offer["date"] = manifest.pub_date ? Json(*manifest.pub_date) : Json(nullptr);
  offer["body"] = manifest.notes;
  offer["rawJson"] = manifest.raw;
  offers_.emplace(rid, Offer{std::move(manifest), std::nullopt});
  return offer;
}

Result<UpdateManifest> Updater::offered(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  auto it = offers_.find(rid);
  if (it == offers_.end()) return fail(no_longer_there(rid));
  return it->second.manifest;
}

Status Updater::download(std::int64_t rid, const UpdateEvents& events) {
  BEX_ASSIGN(UpdateManifest manifest, offered(rid));
  BEX_ASSIGN(MinisignPublicKey key, parse_public_key(settings_.public_key));
  auto emit = [&](Json event) {
    if (events) events(event);
  };
  // Streamed to disk beside the program: a package is never held in memory.
  BEX_ASSIGN(PackageFile package, PackageFile::create_beside(settings_.executable));
  BEX_ASSIGN(
      HttpAnswer answer,
      http_get(
          {.url = manifest.url,
           .what = "the update server",
           .total_timeout_seconds = settings_.package_time_limit_seconds,
           .max_bytes = max_package_bytes,
           .allow_plain_http = settings_.allow_plain_http,
           .on_start =
               [&](std::optional<std::uint64_t> length) {
                 emit({{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
               },
           .on_chunk =
               [&](std::size_t n) {
                 emit({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
               },
           .write_body = [&](std::string_view bytes) { return package.write(bytes); }}));
  if (answer.status != 200)
    return fail(
        Error::shell("The update server answered the download with status " + std::to_string(answer.status) + "."));
  BEX_TRY(package.finish());
  BEX_TRY(verify_file_signature(package.path(), manifest.signature, key, manifest.file_name));
  BEX_TRY(check_package(package.path(), settings_.current));
  emit({{"event", "Finished"}});
  std::lock_guard lock(mutex_);
  auto it = offers_.find(rid);
  if (it == offers_.end()) return fail(no_longer_there(rid));
  it->second.package = std::move(package);
  return {};
}

Status Updater::install(std::int64_t rid) {
  std::optional<PackageFile> package;
  {
    std::lock_guard lock(mutex_);
    auto it = offers_.find(rid);
    if (it == offers_.end()) return fail(no_longer_there(rid));
    if (!it->second.package) return fail(Error::shell("The update hasn't been downloaded yet."));
    package = std::move(it->second.package);
    it->second.package.reset();
  }
  return package->install_over(settings_.executable);
}

Status Updater::close(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  if (offers_.erase(rid) == 0) return fail(no_longer_there(rid));
  return {};
}

Result<Json> updater_command(Updater& updater, std::string_view group, std::string_view command, const Json& args,
                             const UpdateEvents& events) {
  if (group == "resources" && command == "close") {
    BEX_ASSIGN(std::int64_t rid, rid_of(args));
    BEX_TRY(updater.close(rid));
    return Json(nullptr);
  }
  if (group != "updater")
    return fail(Error::shell("Command plugin:" + std::string(group) + "|" + std::string(command) + " not found"));
  if (command == "check") return updater.check();
  BEX_ASSIGN(std::int64_t rid, rid_of(args));
  if (command == "download") {
    BEX_TRY(updater.download(rid, events));
  } else if (command == "install") {
    BEX_TRY(updater.install(rid));
  } else if (command == "download_and_install") {
    BEX_TRY(updater.download(rid, events));
    BEX_TRY(updater.install(rid));
  } else {
    return fail(Error::shell("Command plugin:updater|" + std::string(command) + " not found"));
  }
  return Json(nullptr);
}

}  // namespace shell
