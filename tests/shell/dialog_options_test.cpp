#include <gtest/gtest.h>

#include "shell/dialog_options.hpp"

TEST(DialogOptions, FileDialogsReadTheirOptionsWhereverThePagePutsThem) {
  Json options = {{"title", "Choose a backup to restore"},
                  {"filters", {{{"name", "Bexlor Accounting backup"}, {"extensions", {"bexlorbackup", "sqlite"}}}}},
                  {"defaultPath", "/home/me/Backups"}};
  for (const Json& args : {Json{{"options", options}}, options}) {
    auto read = shell::read_file_dialog_options(args);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Choose a backup to restore");
    ASSERT_EQ(read->filters.size(), 1u);
    EXPECT_EQ(read->filters[0].name, "Bexlor Accounting backup");
    EXPECT_EQ(read->filters[0].extensions, (std::vector<std::string>{"bexlorbackup", "sqlite"}));
    EXPECT_EQ(read->default_path, "/home/me/Backups");
    EXPECT_FALSE(read->directory);
  }
  auto folder = shell::read_file_dialog_options({{"directory", true}, {"defaultPath", ""}});
  EXPECT_TRUE(folder->directory);
  EXPECT_FALSE(folder->default_path);
  EXPECT_FALSE(shell::read_file_dialog_options({{"filters", "csv"}}));
  EXPECT_FALSE(shell::read_file_dialog_options({{"filters", {{{"name", "CSV"}}}}}));
}

TEST(DialogOptions, MessageButtonsAndWhatTheyAnswer) {
  struct Case {
    Json args;
    std::string ok;
    std::optional<std::string> cancel;
    Json ok_answer, cancel_answer;
  } cases[] = {
      {{{"message", "Saved."}}, "OK", std::nullopt, true, false},
      {{{"message", "Delete it?"}, {"okLabel", "Yes"}, {"cancelLabel", "Cancel"}}, "Yes", "Cancel", true, false},
      {{{"message", "m"}, {"okButtonLabel", "Restore"}, {"cancelButtonLabel", "Keep"}}, "Restore", "Keep", true, false},
      {{{"message", "m"}, {"buttons", "Ok"}}, "OK", std::nullopt, "Ok", "Cancel"},
      {{{"message", "m"}, {"buttons", "OkCancel"}}, "OK", "Cancel", "Ok", "Cancel"},
      {{{"message", "m"}, {"buttons", "YesNo"}}, "Yes", "No", "Yes", "No"},
      {{{"message", "m"}, {"buttons", {{"OkCancelCustom", {"Yes", "Cancel"}}}}}, "Yes", "Cancel", "Yes", "Cancel"},
      {{{"message", "m"}, {"buttons", {{"OkCustom", "Got it"}}}}, "Got it", std::nullopt, "Got it", "Cancel"},
  };
  for (const auto& c : cases) {
    auto read = shell::read_message_options(c.args);
    ASSERT_TRUE(read) << c.args.dump();
    EXPECT_EQ(read->ok_label, c.ok) << c.args.dump();
    EXPECT_EQ(read->cancel_label, c.cancel) << c.args.dump();
    EXPECT_EQ(read->ok_answer, c.ok_answer) << c.args.dump();
    EXPECT_EQ(read->cancel_answer, c.cancel_answer) << c.args.dump();
    EXPECT_EQ(read->title, "Bexlor Accounting");
  }
  auto warning = shell::read_message_options({{"message", "m"}, {"title", "T"}, {"kind", "warning"}});
  EXPECT_EQ(warning->kind, shell::MessageKind::Warning);
  EXPECT_EQ(warning->title, "T");
  EXPECT_FALSE(shell::read_message_options(Json::object()));
}
