#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "shell/base64.hpp"
#include "shell/package_check.hpp"
#include "shell/updater.hpp"
#include "support/fake_program.hpp"
#include "support/fake_update_server.hpp"
#include "support/minisign_signer.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

const std::string old_program = "#!/bin/sh\necho 0.7.7\n";
const std::string new_program = fake_program("0.8.0", this_machine, 100000);

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct UpdateFixture : ::testing::Test {
  FakeUpdateServer server;
  MinisignKeys keys = make_minisign_keys();
  TempDir dir;
  std::filesystem::path program = dir / "bexlor-accounting";

  void SetUp() override {
    write_file(program, old_program);
    ::chmod(program.c_str(), 0751);
  }

  shell::Updater updater() {
    return shell::Updater({.endpoint = server.manifest_url(),
                           .public_key = keys.public_key_base64,
                           .current = *shell::parse_version("0.7.7"),
                           .target = "linux-x86_64",
                           .executable = program,
                           .allow_plain_http = true});
  }

  // The manifest offering a version, its package signed by the given keys.
  void offer(const std::string& version, const MinisignKeys& signer, bool per_platform = true) {
    Json entry = {{"url", server.package_url()},
                  {"signature", shell::base64_encode(minisign_sign(signer, new_program))}};
    Json manifest = {{"version", version}, {"notes", "Faster reports.\nFixes."}, {"pub_date", "2027-01-05T10:00:00Z"}};
    if (per_platform)
      manifest["platforms"] = {{"linux-x86_64", entry}, {"darwin-x86_64", entry}};
    else
      manifest.update(entry);
    server.set_manifest(manifest.dump());
    server.set_package(new_program);
  }
};

}  // namespace

TEST_F(UpdateFixture, OffersOnlyANewerVersion) {
  auto u = updater();
  for (const char* same_or_older : {"0.7.7", "0.7.6", "0.7.7+rebuild", "0.7.7-rc.1"}) {
    offer(same_or_older, keys);
    auto check = u.check();
    ASSERT_TRUE(check) << check.error().message();
    EXPECT_TRUE(check->is_null()) << same_or_older;
  }
  for (bool per_platform : {true, false}) {
    offer("0.8.0", keys, per_platform);
    auto check = u.check();
    ASSERT_TRUE(check) << check.error().message();
    ASSERT_TRUE(check->is_object());
    EXPECT_EQ((*check)["version"], "0.8.0");
    EXPECT_EQ((*check)["currentVersion"], "0.7.7");
    EXPECT_EQ((*check)["body"], "Faster reports.\nFixes.");
    EXPECT_EQ((*check)["date"], "2027-01-05T10:00:00Z");
    EXPECT_TRUE((*check)["rid"].is_number_integer());
  }
  server.set_manifest("", 204);
  EXPECT_TRUE(u.check()->is_null());
}

TEST_F(UpdateFixture, CheckFailuresSayWhy) {
  auto u = updater();
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "not a JSON object"},
      {R"({"url": "x", "signature": "y"})", "no \"version\""},
      {R"({"version": "eight", "url": "x", "signature": "y"})", "not a version number"},
      {R"({"version": "0.8.0", "signature": "y"})", "no package \"url\""},
      {R"({"version": "0.8.0", "platforms": {"windows-x86_64": {"url": "x", "signature": "y"}}})",
       "has no package for this computer (linux-x86_64)"},
  };
  for (const auto& [manifest, why] : cases) {
    server.set_manifest(manifest);
    auto check = u.check();
    ASSERT_FALSE(check) << manifest;
    EXPECT_NE(check.error().message().find(why), std::string::npos) << check.error().message();
  }
  server.set_manifest("", 500);
  EXPECT_EQ(u.check().error().message(), "The update server answered with status 500.");
  auto unreachable = shell::Updater({.endpoint = "http://127.0.0.1:1/latest.json",
                                     .public_key = keys.public_key_base64,
                                     .current = *shell::parse_version("0.7.7"),
                                     .allow_plain_http = true});
  auto check = unreachable.check();
  ASSERT_FALSE(check);
  EXPECT_TRUE(check.error().message().starts_with("Couldn't reach the update server")) << check.error().message();
}

TEST_F(UpdateFixture, DownloadReportsProgressAndInstallReplacesTheProgram) {
  for (bool chunked : {false, true}) {
    write_file(program, old_program);
    auto u = updater();
    offer("0.8.0", keys);
    server.set_package(new_program, chunked);
    Json offer_made = *u.check();
    std::vector<Json> events;
    auto done =
        shell::updater_command(u, "updater", "download_and_install", {{"rid", offer_made["rid"]}, {"channel", 1}},
                               [&](const Json& e) { events.push_back(e); });
    ASSERT_TRUE(done) << done.error().message();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["contentLength"], chunked ? Json(nullptr) : Json(new_program.size()));
    EXPECT_EQ(events.back(), Json({{"event", "Finished"}}));
    std::size_t received = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      received += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, new_program.size());
    EXPECT_EQ(read_file(program), new_program);
    struct stat st {};
    ::stat(program.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    // Nothing is left beside it.
    EXPECT_EQ(entries_in(dir.path()), 1u);
  }
}

TEST_F(UpdateFixture, APackageThatDoesNotVerifyIsNeverInstalled) {
  auto other = make_minisign_keys();
  auto u = updater();
  struct Case {
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {[&] { offer("0.8.0", other); }, "signed with key " + other.key_id_hex},
      {[&] {
         offer("0.8.0", keys);
         server.set_package(new_program + "tampered");
       },
       "doesn't match the downloaded file"},
  };
  for (auto& c : cases) {
    c.arrange();
    Json made = *u.check();
    auto done = shell::updater_command(u, "updater", "download_and_install", {{"rid", made["rid"]}}, nullptr);
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().message().find(c.error), std::string::npos) << done.error().message();
    EXPECT_EQ(read_file(program), old_program);
    // Nor can it be installed on its own afterwards.
    auto install = shell::updater_command(u, "updater", "install", {{"rid", made["rid"]}}, nullptr);
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error().message(), "The update hasn't been downloaded yet.");
    EXPECT_EQ(read_file(program), old_program);
  }
}

TEST_F(UpdateFixture, OffersAreReleasedByClose) {
  auto u = updater();
  offer("0.8.0", keys);
  Json made = *u.check();
  Json rid = {{"rid", made["rid"]}};
  EXPECT_TRUE(shell::updater_command(u, "resources", "close", rid, nullptr));
  auto gone = shell::updater_command(u, "updater", "download", rid, nullptr);
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().message().find("no longer there"), std::string::npos);
  EXPECT_EQ(server.package_requests(), 0);
  EXPECT_FALSE(shell::updater_command(u, "updater", "download", Json::object(), nullptr));

  // A package downloaded but not installed goes with its offer.
  Json kept = *u.check();
  ASSERT_TRUE(shell::updater_command(u, "updater", "download", {{"rid", kept["rid"]}}, nullptr));
  EXPECT_EQ(entries_in(dir.path()), 2u);
  EXPECT_TRUE(shell::updater_command(u, "resources", "close", {{"rid", kept["rid"]}}, nullptr));
  EXPECT_EQ(entries_in(dir.path()), 1u);
  EXPECT_EQ(read_file(program), old_program);
}

TEST(PackageFile, FailsCleanlyWhenTheProgramFileIsMissing) {
  auto missing = shell::PackageFile::create_beside("/nonexistent-folder/bexlor-accounting");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with("Couldn't find the program file")) << missing.error().message();
}

TEST_F(UpdateFixture, TheProgramTakesHttpsAddressesOnly) {
  auto real = shell::Updater({.endpoint = server.manifest_url(),
                              .public_key = keys.public_key_base64,
                              .current = *shell::parse_version("0.7.7"),
                              .executable = program});
  offer("0.8.0", keys);
  auto check = real.check();
  ASSERT_FALSE(check);
  EXPECT_NE(check.error().message().find("isn't an https address"), std::string::npos) << check.error().message();
  EXPECT_EQ(server.manifest_requests(), 0);

  // A manifest that came over https may still name a plain http package.
  Json manifest = {{"version", "0.8.0"}, {"url", server.package_url()}, {"signature", "x"}};
  auto http_package = shell::parse_manifest(manifest.dump(), "linux-x86_64");
  ASSERT_FALSE(http_package);
  EXPECT_NE(http_package.error().message().find("the package \"url\" isn't an https address"), std::string::npos);
  manifest["url"] = "HTTPS://updates.example/0.8.0/bexlor%2Daccounting?sig=1#x";
  auto https_package = shell::parse_manifest(manifest.dump(), "linux-x86_64");
  ASSERT_TRUE(https_package) << https_package.error().message();
  EXPECT_EQ(https_package->file_name, "bexlor-accounting");
  manifest["url"] = "https://updates.example/";
  EXPECT_FALSE(shell::parse_manifest(manifest.dump(), "linux-x86_64"));
  EXPECT_EQ(read_file(program), old_program);
}

// Each of these verifies against the key, yet is not a newer build of this program.
TEST_F(UpdateFixture, ASignedPackageMustBeANewerProgramForThisComputerNamedByItsSignature) {
  const std::uint16_t other_machine = this_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  struct Case {
    std::string what;
    std::string package;
    std::string trusted_comment;
    std::string error;
  } cases[] = {
      {"an older build", fake_program("0.7.6"), "", "is version 0.7.6, which isn't newer than this program's 0.7.7"},
      {"the same build", fake_program("0.7.7"), "", "is version 0.7.7, which isn't newer"},
      {"a script", "#!/bin/sh\necho 0.8.0\n", "", "isn't a program for this computer"},
      {"another processor's build", fake_program("0.8.0", other_machine), "", "isn't a program for this computer"},
      {"a build stating no version", fake_program(""), "", "doesn't say which version it is"},
      {"another file's signature", new_program, "timestamp:1800000000\tfile:bexlor-helper",
       "signature was made for another file than bexlor-accounting"},
  };
  auto u = updater();
  for (const auto& c : cases) {
    Json manifest = {{"version", "0.8.0"},
                     {"url", server.package_url()},
                     {"signature", shell::base64_encode(c.trusted_comment.empty() ? minisign_sign(keys, c.package)
                                                                                  : minisign_sign(keys, c.package, true,
                                                                                                  c.trusted_comment))}};
    server.set_manifest(manifest.dump());
    server.set_package(c.package);
    Json made = *u.check();
    auto done = shell::updater_command(u, "updater", "download_and_install", {{"rid", made["rid"]}}, nullptr);
    ASSERT_FALSE(done) << c.what;
    EXPECT_NE(done.error().message().find(c.error), std::string::npos) << c.what << ": " << done.error().message();
    EXPECT_EQ(read_file(program), old_program) << c.what;
    EXPECT_EQ(entries_in(dir.path()), 1u) << c.what;
  }
}

TEST_F(UpdateFixture, ADownloadThatNeverEndsIsStoppedByItsTimeLimit) {
  auto u = shell::Updater({.endpoint = server.manifest_url(),
                           .public_key = keys.public_key_base64,
                           .current = *shell::parse_version("0.7.7"),
                           .target = "linux-x86_64",
                           .executable = program,
                           .allow_plain_http = true,
                           .package_time_limit_seconds = 2});
  offer("0.8.0", keys);
  server.set_endless_package();
  Json made = *u.check();
  auto started = std::chrono::steady_clock::now();
  auto done = shell::updater_command(u, "updater", "download_and_install", {{"rid", made["rid"]}}, nullptr);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "The update server took too long to answer. Try again.");
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(read_file(program), old_program);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

namespace {

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stol(line.substr(std::string_view(field).size()));
  return -1;
}

}  // namespace

// The package goes to disk as it arrives and is checked from there: a 200 MB update raises the
// process's peak memory by little more than the transfer's buffers.
TEST_F(UpdateFixture, ALargeUpdateIsStreamedToDiskNotHeldInMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, so the peak says nothing here";
#endif
  constexpr std::size_t size = 200u << 20;
  TempDir served;
  auto package_path = served / "bexlor-accounting";
  std::string signature;
  {
    std::string package = fake_program("0.8.0", this_machine, size);
    signature = shell::base64_encode(minisign_sign(keys, package));
    write_file(package_path, package);
  }
  Json manifest = {{"version", "0.8.0"}, {"url", server.package_url()}, {"signature", signature}};
  server.set_manifest(manifest.dump());
  server.set_package_file(package_path);
  auto u = updater();
  Json made = *u.check();

  long before_kib = status_kib("VmRSS:");
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";  // restarts the peak count (VmHWM) from the present size
  }
  auto done = shell::updater_command(u, "updater", "download_and_install", {{"rid", made["rid"]}}, nullptr);
  long peak_kib = status_kib("VmHWM:");
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_LT(peak_kib - before_kib, 8 * 1024) << "peak grew from " << before_kib << " KiB to " << peak_kib << " KiB";
  EXPECT_EQ(std::filesystem::file_size(program), std::filesystem::file_size(package_path));
  EXPECT_EQ(*shell::stated_version(program), "0.8.0");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(PackageCheck, ThisBuildStatesItsOwnVersion) {
  auto stated = shell::stated_version("/proc/self/exe");
  ASSERT_TRUE(stated) << stated.error().message();
  EXPECT_EQ(*stated, "0.7.7");
}
