#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/base64.hpp"
#include "shell/config.hpp"
#include "shell/minisign.hpp"
#include "support/minisign_signer.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {
const std::string package = "#!/bin/sh\necho new version\n" + std::string(5000, 'x');

shell::MinisignPublicKey key_of(const MinisignKeys& keys) { return *shell::parse_public_key(keys.public_key_base64); }
}  // namespace

TEST(Minisign, BothSignatureFormsVerifyInEitherWrapping) {
  auto keys = make_minisign_keys();
  auto key = key_of(keys);
  for (bool prehashed : {true, false}) {
    std::string sig = minisign_sign(keys, package, prehashed);
    EXPECT_TRUE(shell::verify_signature(package, sig, key)) << prehashed;
    EXPECT_TRUE(shell::verify_signature(package, shell::base64_encode(sig), key)) << prehashed;
  }
  // The key is also taken as the file's text or as the bare key line.
  EXPECT_EQ(shell::parse_public_key(keys.public_key_file)->key, key.key);
  auto key_line = keys.public_key_file.substr(keys.public_key_file.find('\n') + 1);
  EXPECT_EQ(shell::parse_public_key(key_line)->key_id, key.key_id);
}

TEST(Minisign, RefusesAlteredDataOtherKeysAndAlteredTrustedComments) {
  auto keys = make_minisign_keys();
  auto key = key_of(keys);
  for (bool prehashed : {true, false}) {
    std::string sig = minisign_sign(keys, package, prehashed);
    std::string altered = package;
    altered[10] ^= 1;
    auto bad_data = shell::verify_signature(altered, sig, key);
    ASSERT_FALSE(bad_data);
    EXPECT_EQ(bad_data.error().message(), "The update's signature doesn't match the downloaded file.");

    std::string comment_changed = sig;
    auto at = comment_changed.find("timestamp:");
    comment_changed.replace(at, 10, "timestamp:9");
    auto bad_comment = shell::verify_signature(package, comment_changed, key);
    ASSERT_FALSE(bad_comment);
    EXPECT_EQ(bad_comment.error().message(), "The update signature's trusted comment has been altered.");
  }
  // Another signer: its key id differs.
  auto other = make_minisign_keys();
  auto wrong_key = shell::verify_signature(package, minisign_sign(other, package), key);
  ASSERT_FALSE(wrong_key);
  EXPECT_NE(wrong_key.error().message().find(other.key_id_hex), std::string::npos);
  // Another secret key presenting the right key id still fails the signature itself.
  std::memcpy(other.key_id, keys.key_id, 8);
  EXPECT_FALSE(shell::verify_signature(package, minisign_sign(other, package), key));
}

TEST(Minisign, RefusesTextsThatAreNotKeysOrSignatures) {
  auto keys = make_minisign_keys();
  auto key = key_of(keys);
  EXPECT_FALSE(shell::parse_public_key(""));
  EXPECT_FALSE(shell::parse_public_key("untrusted comment: x\nnot base64!\n"));
  std::string sig = minisign_sign(keys, package);
  std::string cut_short = sig.substr(0, sig.rfind('\n', sig.size() - 2));
  std::string no_trusted_line = sig;
  no_trusted_line.replace(no_trusted_line.find("\ntrusted"), 9, "\nignored");
  for (const std::string& broken : {std::string(), std::string("garbage"), cut_short, no_trusted_line}) {
    auto result = shell::verify_signature(package, broken, key);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "The update's signature is not a minisign signature.");
  }
}

TEST(Minisign, TheConfiguredKeyIsAMinisignPublicKey) {
  auto config = shell::build_config();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->updater.public_key.size(), 152u);
  auto key = shell::parse_public_key(config->updater.public_key);
  ASSERT_TRUE(key);
  EXPECT_EQ(shell::key_id_text(key->key_id), "4C13EE3874BBE053");
}

// Signatures made by the minisign tool itself, in its default (prehashed) and legacy forms.
TEST(Minisign, VerifiesTheMinisignToolsOwnSignatures) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  TempDir dir;
  auto run = [&](const std::string& args) {
    return std::system(("cd '" + dir.path().string() + "' && minisign " + args + " >/dev/null 2>&1").c_str());
  };
  ASSERT_EQ(run("-G -W -p key.pub -s key.sec"), 0);
  write_file(dir / "package", package);
  auto key = shell::parse_public_key(read_file(dir / "key.pub"));
  ASSERT_TRUE(key);
  for (std::string form : {"", "-l"}) {
    ASSERT_EQ(run("-S " + form + " -s key.sec -m package -t 'bexlor-accounting 0.8.0'"), 0);
    std::string sig = read_file(dir / "package.minisig");
    EXPECT_TRUE(shell::verify_signature(package, shell::base64_encode(sig), *key)) << form;
    EXPECT_FALSE(shell::verify_signature(package + "!", sig, *key)) << form;
    // A comment of one's own names no file, so it can't sign an update package.
    auto unnamed = shell::verify_file_signature(dir / "package", sig, *key, "package");
    ASSERT_FALSE(unnamed) << form;
    EXPECT_EQ(unnamed.error().message(), "The update's signature was made for another file than package.");
    // minisign's own comment names the file signed.
    ASSERT_EQ(run("-S " + form + " -s key.sec -m package"), 0);
    sig = read_file(dir / "package.minisig");
    EXPECT_TRUE(shell::verify_file_signature(dir / "package", sig, *key, "package")) << form;
    EXPECT_FALSE(shell::verify_file_signature(dir / "package", sig, *key, "bexlor-accounting")) << form;
    write_file(dir / "package", package + "!");
    EXPECT_FALSE(shell::verify_file_signature(dir / "package", sig, *key, "package")) << form;
    write_file(dir / "package", package);
  }
}
