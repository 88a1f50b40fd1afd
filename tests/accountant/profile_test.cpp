#include "accountant/profile.hpp"
#include "accountant/books.hpp"
#include "settings/settings.hpp"

using namespace accountant_tests;

namespace {
const std::string blank_name = "Enter your name, so your clients know who changes are from.";
}

TEST(AccountantProfile, SavesTrimmedAndKeepsOtherSettings) {
  Host host;
  EXPECT_EQ(host.ok("accountant_profile"), Json::parse(R"({"name":"","firm":null})"));
  fs::create_directories(host.data);
  testing_support::write_file(host.data / "settings.json",
                              R"({"backup_folder": "/backups", "scan_provider": "openai"})");

  host.ok("set_accountant_profile", {{"profile", {{"name", "  Ada Lovelace "}, {"firm", " Lovelace CPA  "}}}});
  EXPECT_EQ(host.ok("accountant_profile"), Json::parse(R"({"name":"Ada Lovelace","firm":"Lovelace CPA"})"));
  for (Json firm : {Json(nullptr), Json(""), Json("   ")}) {
    host.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}, {"firm", firm}}}});
    EXPECT_EQ(host.ok("accountant_profile"), Json::parse(R"({"name":"Ada","firm":null})")) << firm;
    host.ok("set_accountant_profile", {{"profile", Json::array({"Ada", "Firm"})}});
  }
  host.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}}}});
  auto stored = Json::parse(testing_support::read_file(host.data / "settings.json"));
  EXPECT_EQ(stored, Json({{"accountant_name", "Ada"}, {"backup_folder", "/backups"}, {"scan_provider", "openai"}}));

  EXPECT_EQ(host.error("set_accountant_profile", {{"profile", {{"name", "   "}, {"firm", "Firm"}}}}), blank_name);
  EXPECT_EQ(Json::parse(testing_support::read_file(host.data / "settings.json")), stored);
  EXPECT_FALSE(host.call("set_accountant_profile", {{"profile", {{"firm", "Firm"}}}}).ok);
  EXPECT_FALSE(host.call("set_accountant_profile", {{"profile", "Ada"}}).ok);

  testing_support::write_file(host.data / "settings.json", R"({"accountant_name": "Bo", "accountant_firm": ""})");
  EXPECT_EQ(host.ok("accountant_profile"), Json::parse(R"({"name":"Bo","firm":null})"));
  testing_support::write_file(host.data / "settings.json", "{damaged");
  EXPECT_EQ(host.ok("accountant_profile"), Json::parse(R"({"name":"","firm":null})"));
}

TEST(AccountantProfile, LabelNamesTheFirmOnlyWhenThereIsOne) {
  using accountant::Sender;
  EXPECT_EQ((Sender{"Ada", "Lovelace CPA"}.label()), "Ada (Lovelace CPA)");
  EXPECT_EQ((Sender{"Ada", " Firm "}.label()), "Ada ( Firm )");
  EXPECT_EQ((Sender{"Ada", "  "}.label()), "Ada");
  EXPECT_EQ((Sender{"Ada", std::nullopt}.label()), "Ada");
}
