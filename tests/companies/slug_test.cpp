/*
 * Checks how a company name becomes a slug and how a file name becomes a path in a given folder.
 * slugify runs over a table of names, while resolve works on a temporary folder with real files, a
 * folder and a link. A malformed name and a name of no file give different messages.
 */
#include "companies/host.hpp"
#include "companies/slug.hpp"

using namespace company_tests;

// A run of other characters becomes one hyphen, and none stays at the ends: in "Café Rêve" the é
// and the blank together give the single hyphen of "caf-r-ve".
TEST(Slugify, LowersByTheFullUnicodeMappingAndKeepsOnlyAsciiLettersAndDigits) {
  struct Case {
    std::string name, slug;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: the e of
  // "elvin" would become part of \xAA.
  for (const auto& c : std::vector<Case>{
           {"Acme Widgets Ltd.", "acme-widgets-ltd"},
           {"Café Rêve", "caf-r-ve"},
           {"\xC4\xB0pek Design", "i-pek-design"},  // İ lowers to i and a combining dot
           {"  Acme  ", "acme"},
           {"--A -- B--", "a-b"},
           {"R2-D2 & C-3PO", "r2-d2-c-3po"},
           {"\xE2\x84\xAA"
            "elvin",
            "kelvin"},  // the Kelvin sign lowers to a plain k
           {"!!!", ""},
           {"", ""},
           {"\xE6\x97\xA5\xE6\x9C\xAC", ""},  // letters outside A to Z only
           {"Stra\xC3\x9F"
            "e 9",
            "stra-e-9"},
           {"\xC2\xA0"
            "Acme\xE2\x80\x83",
            "acme"},  // non-ASCII blanks vanish at the ends
       })
    EXPECT_EQ(companies::slugify(c.name), c.slug) << c.name;
}

TEST(Resolve, RefusesMalformedNamesAndNamesOfNoFile) {
  testing_support::TempDir dir;
  testing_support::write_file(dir / "acme.sqlite", "x");
  // This file exists, so its refusal below comes from the capitals in its name, not from a missing
  // file.
  testing_support::write_file(dir / "ACME.SQLITE", "x");
  fs::create_directory(dir / "folder.sqlite");
  fs::create_symlink(dir / "acme.sqlite", dir / "link.sqlite");

  // The count of 19 keeps the null character and what follows it. Without it the text would end at
  // the null and be the valid name acme.sqlite.
  for (std::string bad :
       std::vector<std::string>{"", "../x.sqlite", "a\\x.sqlite", "a/x.sqlite", "c:x.sqlite", ".x.sqlite",
                                "ACME.SQLITE", "acme.sqlite ", "acme", std::string("acme.sqlite\0.sqlite", 19)}) {
    auto resolved = companies::resolve(dir.path(), bad);
    ASSERT_FALSE(resolved) << bad;
    EXPECT_EQ(resolved.error().message(), "Invalid company file name.") << bad;
  }
  for (std::string missing : {"missing.sqlite", "folder.sqlite"}) {
    auto resolved = companies::resolve(dir.path(), missing);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().message(), "Company file " + missing + " was not found.");
  }
  EXPECT_EQ(*companies::resolve(dir.path(), "acme.sqlite"), dir / "acme.sqlite");
  // A link to a regular file counts as a file, whereas the folder above does not.
  EXPECT_TRUE(companies::resolve(dir.path(), "link.sqlite"));
}
