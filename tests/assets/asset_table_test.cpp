#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <set>
#include <string>

#include "assets/asset_table.hpp"

namespace {

std::string script_hash_of(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

TEST(AssetTable, VersionFileIsExactlyTheBuildVersion) {
  auto served = assets::serve("/_app/version.json");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->path, "/_app/version.json");
  EXPECT_EQ(served->body, R"({"version":"1797526910482"})");
  EXPECT_EQ(served->content_type, "application/json");
}

TEST(AssetTable, TheFrameworkStartsWithTheBuildVersion) {
  bool found = false;
  for (const auto& asset : assets::all())
    if (asset.path.starts_with("/_app/immutable/") && asset.path.ends_with(".js"))
      found = found || assets::serve(asset.path)->body.find("\"1797526910482\"") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(AssetTable, RouteAddressesFallBackToThePage) {
  auto page = assets::serve("/index.html");
  ASSERT_TRUE(page.has_value());
  for (const char* path : {"/sales/invoices/12", "/", "/settings/import/wave", "/no/such/file.js", "/index"}) {
    auto served = assets::serve(path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->path, "/index.html") << path;
    EXPECT_EQ(served->body, page->body) << path;
    EXPECT_EQ(served->content_type, "text/html; charset=utf-8") << path;
  }
}

TEST(AssetTable, EveryFileIsFoundByItsPathAndNothingElseMatches) {
  ASSERT_GT(assets::all().size(), 5u);
  for (const auto& asset : assets::all()) {
    const assets::Asset* found = assets::find(asset.path);
    ASSERT_NE(found, nullptr) << asset.path;
    EXPECT_EQ(found->path, asset.path);
    auto served = assets::serve(asset.path);
    ASSERT_TRUE(served.has_value()) << asset.path;
    EXPECT_EQ(served->path, asset.path);
  }
  for (const char* path : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/_app/version.json/"})
    EXPECT_EQ(assets::find(path), nullptr) << path;
}

TEST(AssetTable, ContentTypesAndTheRobotsFile) {
  bool saw_script = false, saw_style = false;
  for (const auto& asset : assets::all()) {
    auto served = assets::serve(asset.path);
    ASSERT_TRUE(served.has_value());
    if (asset.path.ends_with(".js")) {
      saw_script = true;
      EXPECT_EQ(served->content_type, "text/javascript; charset=utf-8");
    }
    if (asset.path.ends_with(".css")) {
      saw_style = true;
      EXPECT_EQ(served->content_type, "text/css; charset=utf-8");
    }
  }
  EXPECT_TRUE(saw_script);
  EXPECT_TRUE(saw_style);
  auto robots = assets::serve("/robots.txt");
  ASSERT_TRUE(robots.has_value());
  EXPECT_EQ(robots->content_type, "text/plain; charset=utf-8");
  EXPECT_NE(robots->body.find("\nUser-agent: *\nDisallow:\n"), std::string::npos) << robots->body;
}

TEST(AssetTable, ScriptHashesMatchTheScriptsAndAreSorted) {
  ASSERT_GE(sodium_init(), 0);
  std::multiset<std::string> expected;
  for (const auto& asset : assets::all()) {
    if (!asset.path.ends_with(".js")) continue;
    auto served = assets::serve(asset.path);
    ASSERT_TRUE(served.has_value());
    expected.insert(script_hash_of(served->body));
  }
  auto listed = assets::script_hashes();
  ASSERT_EQ(listed.size(), expected.size());
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  std::multiset<std::string> got(listed.begin(), listed.end());
  EXPECT_EQ(got, expected);
  for (auto h : listed) EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("='")) << h;
}

}  // namespace
