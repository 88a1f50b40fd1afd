#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/credential_store.hpp"
#include "settings/secret_service.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

using settings::Settings;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

class SettingsKeys : public ::testing::Test {
protected:
  void SetUp() override { settings::testing::use_credential_store(&store); }
  void TearDown() override { settings::testing::use_credential_store(nullptr); }
  std::filesystem::path file() const { return dir / "settings.json"; }
  std::optional<std::string> key(std::string_view service) {
    auto k = Settings::load(dir.path()).key(service);
    EXPECT_TRUE(k) << k.error().message();
    return k ? *k : std::nullopt;
  }

  settings::MemoryCredentialStore store;
  TempDir dir;
};

using Held = std::map<std::string, std::string>;

const char* const unreachable_text =
    "Couldn't reach the system keyring, where API keys are kept (test store switched off). Make sure it is "
    "running and unlocked, then try again.";

}  // namespace

TEST_F(SettingsKeys, KeysGoToTheStoreNeverTheFile) {
  auto s = Settings::load(dir.path());
  ASSERT_TRUE(s.set_key("anthropic", "sk-ant-secret-one"));
  s.set("gemini_api_key", "gm-secret-two");  // the entry name reaches the store too
  s.set("backup_folder", "/b");
  EXPECT_EQ(*s.key("anthropic"), "sk-ant-secret-one");  // before saving: as changed
  EXPECT_TRUE(store.contents().empty());
  ASSERT_TRUE(s.save(dir.path()));
  EXPECT_EQ(read_file(file()), "{\n  \"backup_folder\": \"/b\"\n}");
  EXPECT_EQ(store.contents(), (Held{{"anthropic_api_key", "sk-ant-secret-one"}, {"gemini_api_key", "gm-secret-two"}}));
  EXPECT_EQ(key("anthropic"), "sk-ant-secret-one");
  EXPECT_FALSE(Settings::load(dir.path()).get("anthropic_api_key"));

  // Clearing, or setting an empty key, removes it from the store.
  auto again = Settings::load(dir.path());
  ASSERT_TRUE(again.set_key("anthropic", std::nullopt));
  ASSERT_TRUE(again.set_key("gemini", ""));
  EXPECT_FALSE(*again.key("anthropic"));
  ASSERT_TRUE(again.save(dir.path()));
  EXPECT_TRUE(store.contents().empty());
  EXPECT_FALSE(key("anthropic"));
}

TEST_F(SettingsKeys, APlainTextKeyInTheFileIsReadAndMovedAtTheNextSave) {
  write_file(file(), R"({"openai_api_key": "sk-plain-old", "scan_provider": "openai", "gemini_api_key": ""})");
  EXPECT_EQ(key("openai"), "sk-plain-old");
  EXPECT_FALSE(key("gemini"));
  EXPECT_FALSE(Settings::load(dir.path()).get("openai_api_key"));

  auto s = Settings::load(dir.path());
  s.set("backup_folder", "/b");
  ASSERT_TRUE(s.save(dir.path()));
  EXPECT_EQ(store.contents(), (Held{{"openai_api_key", "sk-plain-old"}}));
  EXPECT_EQ(read_file(file()).find("sk-plain-old"), std::string::npos);
  EXPECT_EQ(key("openai"), "sk-plain-old");
}

TEST_F(SettingsKeys, TheStoresKeyWinsOverAnOldPlainCopy) {
  ASSERT_TRUE(store.set("openai_api_key", "sk-newer"));
  write_file(file(), R"({"openai_api_key": "sk-stale"})");
  EXPECT_EQ(key("openai"), "sk-newer");
  ASSERT_TRUE(Settings::load(dir.path()).save(dir.path()));
  EXPECT_EQ(store.contents(), (Held{{"openai_api_key", "sk-newer"}}));
  EXPECT_EQ(read_file(file()), "{}");
}

TEST_F(SettingsKeys, AnUnreachableStoreFailsWhatNeedsItAndNothingElse) {
  write_file(file(), R"({"backup_folder": "/old"})");
  store.set_unreachable(true);

  auto s = Settings::load(dir.path());
  EXPECT_EQ(s.key("anthropic").error().message(), unreachable_text);
  ASSERT_TRUE(s.set_key("anthropic", "sk-ant-never-in-a-file"));
  s.set("backup_folder", "/new");
  auto saved = s.save(dir.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), unreachable_text);
  EXPECT_EQ(read_file(file()), R"({"backup_folder": "/old"})");

  auto removal = Settings::load(dir.path());
  ASSERT_TRUE(removal.set_key("openai", std::nullopt));
  EXPECT_FALSE(removal.save(dir.path()));

  // Saves that don't touch a key don't need the store.
  ASSERT_TRUE(settings::update(dir.path(), [](Settings& u) -> Status {
    u.set("backup_folder", "/newer");
    return {};
  }));
  EXPECT_EQ(Settings::load(dir.path()).get("backup_folder"), "/newer");

  // A plain-text key from an earlier version stays where it was rather than being lost.
  write_file(file(), R"({"gemini_api_key": "gm-plain"})");
  ASSERT_TRUE(Settings::load(dir.path()).save(dir.path()));
  EXPECT_EQ(read_file(file()), "{\n  \"gemini_api_key\": \"gm-plain\"\n}");
  store.set_unreachable(false);
  ASSERT_TRUE(Settings::load(dir.path()).save(dir.path()));
  EXPECT_EQ(read_file(file()), "{}");
  EXPECT_EQ(store.contents(), (Held{{"gemini_api_key", "gm-plain"}}));
}

TEST_F(SettingsKeys, ModelsAndTheActiveService) {
  struct Case {
    std::string file;
    Held keys;
    std::optional<std::string> provider;
  };
  for (const auto& c : std::vector<Case>{
           {"{}", {}, std::nullopt},
           {"{}", {{"gemini_api_key", "g"}}, "gemini"},
           {"{}", {{"gemini_api_key", "g"}, {"anthropic_api_key", "a"}}, "anthropic"},
           {R"({"scan_provider": "openai"})", {{"gemini_api_key", "g"}, {"openai_api_key", "o"}}, "openai"},
           {R"({"scan_provider": "openai"})", {{"gemini_api_key", "g"}}, "gemini"},
           {R"({"scan_provider": "OpenAI"})", {{"gemini_api_key", "g"}, {"openai_api_key", "o"}}, "openai"},
           {R"({"scan_provider": "gemini"})", {{"openai_api_key", "o"}, {"gemini_api_key", "g"}}, "gemini"},
           {R"({"scan_provider": "claude"})", {{"gemini_api_key", "g"}}, "gemini"},
           {R"({"scan_provider": "gemini", "gemini_api_key": "plain"})", {{"openai_api_key", "o"}}, "gemini"},
           {"{}", {{"anthropic_api_key", ""}}, std::nullopt},
       }) {
    settings::MemoryCredentialStore case_store;
    for (const auto& [name, secret] : c.keys) ASSERT_TRUE(case_store.set(name, secret));
    settings::testing::use_credential_store(&case_store);
    write_file(file(), c.file);
    auto provider = Settings::load(dir.path()).provider();
    ASSERT_TRUE(provider) << c.file;
    EXPECT_EQ(*provider, c.provider) << c.file;
  }
  settings::testing::use_credential_store(&store);

  auto s = Settings::load(dir.path());
  EXPECT_FALSE(s.model("openai"));
  ASSERT_TRUE(s.set_model("openai", "gpt-custom"));
  EXPECT_EQ(s.model("openai"), "gpt-custom");
  EXPECT_EQ(s.get("openai_model"), "gpt-custom");
  ASSERT_TRUE(s.set_model("openai", ""));
  EXPECT_FALSE(s.get("openai_model"));
  EXPECT_EQ(s.set_model("claude", "x").error().message(), "Unknown service: claude");
  EXPECT_EQ(s.key("claude").error().message(), "Unknown service: claude");
}

// The real store, on a machine where it can't be reached: a clear failure, and no key in the file.
TEST(SecretService, AnUnreachableServiceIsAClearFailure) {
  TempDir dir;
  const char* saved_bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string previous = saved_bus ? saved_bus : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);

  auto& store = settings::secret_service_store();
  auto got = store.get("anthropic_api_key");
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().message().starts_with("Couldn't reach the system keyring, where API keys are kept ("))
      << got.error().message();
  auto s = Settings::load(dir.path());
  ASSERT_TRUE(s.set_key("anthropic", "sk-ant-not-written"));
  EXPECT_FALSE(s.save(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));

  if (saved_bus)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
