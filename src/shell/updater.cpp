#include "shell/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "shell/http_get.hpp"

namespace shell {
namespace {

constexpr std::size_t max_manifest_bytes = 1 << 20;
constexpr std::size_t max_package_bytes = std::size_t(1) << 30;

std::string system_reason() { return std::strerror(errno); }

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
                                          .max_bytes = max_manifest_bytes}));
  if (answer.status == 204) return Json(nullptr);
  if (answer.status != 200)
    return fail(Error::shell("The update server answered with status " + std::to_string(answer.status) + "."));
  BEX_ASSIGN(UpdateManifest manifest, parse_manifest(answer.body, settings_.target));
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
  if (it == offers_.end()) return fail(Error::shell("The update offer " + std::to_string(rid) + " is no longer there."));
  return it->second.manifest;
}

Status Updater::download(std::int64_t rid, const UpdateEvents& events) {
  BEX_ASSIGN(UpdateManifest manifest, offered(rid));
  BEX_ASSIGN(MinisignPublicKey key, parse_public_key(settings_.public_key));
  auto emit = [&](Json event) {
    if (events) events(event);
  };
  BEX_ASSIGN(HttpAnswer answer,
             http_get({.url = manifest.url,
                       .what = "the update server",
                       .max_bytes = max_package_bytes,
                       .on_start =
                           [&](std::optional<std::uint64_t> length) {
                             emit({{"event", "Started"},
                                   {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
                           },
                       .on_chunk = [&](std::size_t n) {
                         emit({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
                       }}));
  if (answer.status != 200)
    return fail(Error::shell("The update server answered the download with status " + std::to_string(answer.status) +
                             "."));
  BEX_TRY(verify_signature(answer.body, manifest.signature, key));
  emit({{"event", "Finished"}});
  std::lock_guard lock(mutex_);
  auto it = offers_.find(rid);
  if (it == offers_.end()) return fail(Error::shell("The update offer " + std::to_string(rid) + " is no longer there."));
  it->second.package = std::move(answer.body);
  return {};
}

Status Updater::install(std::int64_t rid) {
  std::string package;
  {
    std::lock_guard lock(mutex_);
    auto it = offers_.find(rid);
    if (it == offers_.end()) return fail(Error::shell("The update offer " + std::to_string(rid) + " is no longer there."));
    if (!it->second.package) return fail(Error::shell("The update hasn't been downloaded yet."));
    package = *it->second.package;
  }
  return replace_executable(settings_.executable, package);
}

Status Updater::close(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  if (offers_.erase(rid) == 0) return fail(Error::shell("The update offer " + std::to_string(rid) + " is no longer there."));
  return {};
}

Status replace_executable(const std::filesystem::path& executable, std::string_view contents) {
  if (executable.empty()) return fail(Error::shell("The program's own file is not known, so it can't be updated."));
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return fail(Error::shell("Couldn't find the program file " + executable.string() + ": " + system_reason()));
  std::random_device random;
  auto temporary = executable.parent_path() /
                   ("." + executable.filename().string() + ".update-" + std::to_string(random()));
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0)
    return fail(Error::shell("Couldn't write the new program file in " + executable.parent_path().string() + ": " +
                             system_reason()));
  auto give_up = [&](const std::string& what) {
    std::string reason = system_reason();
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(Error::shell(what + ": " + reason));
  };
  for (std::size_t done = 0; done < contents.size();) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up("Couldn't write the new program file");
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, current.st_mode & 07777) != 0) return give_up("Couldn't make the new program file runnable");
  if (::fsync(fd) != 0) return give_up("Couldn't write the new program file");
  ::close(fd);
  if (::rename(temporary.c_str(), executable.c_str()) != 0) {
    std::string reason = system_reason();
    ::unlink(temporary.c_str());
    return fail(Error::shell("Couldn't put the new program file in place: " + reason));
  }
  if (int dir = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<Json> updater_command(Updater& updater, std::string_view group, std::string_view command, const Json& args,
                             const UpdateEvents& events) {
  if (group == "resources" && command == "close") {
    BEX_ASSIGN(std::int64_t rid, rid_of(args));
    BEX_TRY(updater.close(rid));
    return Json(nullptr);
  }
  if (group != "updater") return fail(Error::shell("Command plugin:" + std::string(group) + "|" + std::string(command) + " not found"));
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
