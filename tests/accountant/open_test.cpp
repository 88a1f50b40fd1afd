/*
 * Follows a package from the client's host to the accountant's, through inspecting and then
 * opening it. Inspecting finds the copy inside the zip, checks it and describes what opening would
 * do, without adding to the companies folder. Opening puts the copy there under a name derived
 * from the company name and moves a file already using that name into a "replaced" folder. The
 * refusal tests feed hand-made or altered archives to the inspect command and compare the message,
 * then check that nothing was left behind.
 */
#include "accountant/package_open.hpp"
#include "accountant/books.hpp"

using namespace accountant_tests;

namespace {

const std::string not_a_package =
    "That file isn't a package of books from Bexlor Accounting. Ask your client to send it again.";

struct Sent {
  Host client;
  // Declared after client because its initial value reads client.temp, and members are initialised
  // in the order they are declared.
  fs::path package = client.temp / "package.zip";

  explicit Sent(const std::string& name = "Maple & Co. Ltd", int entries = 2) {
    client_books(client, name, entries);
    client.ok("make_accountant_package", {{"path", package.string()}});
  }
  // Relies on the copy being the first entry in the package; at(0) throws if the archive is empty.
  std::string copy_bytes() { return read_zip(package).at(0).bytes; }
};

// A copy's bytes changed by one statement.
std::string changed(Host& host, const std::string& bytes, const std::string& sql) {
  auto path = host.temp / "changed.sqlite";
  testing_support::write_file(path, bytes);
  {
    // The connection lives in its own block so that it is closed before the file is read back and
    // removed.
    auto conn = company_tests::plain(path);
    EXPECT_TRUE(conn.exec(sql));
  }
  auto out = testing_support::read_file(path);
  fs::remove(path);
  return out;
}

}  // namespace

TEST(OpeningAPackage, RefusesWhatIsNotAPackage) {
  Sent sent;
  Host accountant;
  auto zip = accountant.temp / "other.zip";
  auto inspect = [&](const fs::path& path) {
    return accountant.error("inspect_accountant_package", {{"path", path.string()}});
  };

  testing_support::write_file(zip, "not a zip at all");
  EXPECT_EQ(inspect(zip), not_a_package);
  // Neither name counts as a copy: one has the ending in capitals although its bytes are a real
  // copy, the other is the bare word without a dot.
  write_zip(zip, {{"Read me.txt", "hello"}, {"Books.BEXLORCOPY", sent.copy_bytes()}, {"bexlorcopy", "x"}});
  EXPECT_EQ(inspect(zip), not_a_package);
  EXPECT_EQ(inspect(accountant.temp / "missing.zip"),
            "Couldn't read " + (accountant.temp / "missing.zip").string() + ": No such file or directory");

  // A backup put into a zip is no package, and neither is a damaged copy.
  accountant_tests::client_books(accountant, "Own Books", 0);
  auto backup = accountant.ok("back_up_company");
  auto backup_bytes =
      testing_support::read_file(fs::path(backup["folder"].get<std::string>()) / backup["fileName"].get<std::string>());
  // A backup is a readable database but isn't a copy, so it gets its own message telling the
  // client which command to use.
  write_zip(zip, {{"Own.bexlorcopy", backup_bytes}});
  EXPECT_EQ(
      inspect(zip),
      "That file is a backup, not a package for an accountant. Ask your client to use \"Send to my accountant\".");
  // Text that merely begins like a database header gets past the name check but not the check of
  // the content.
  write_zip(zip, {{"Own.bexlorcopy", "SQLite format 3 but not really"}});
  EXPECT_EQ(inspect(zip), "That file isn't a Bexlor Accounting backup, or it's damaged.");
  // This copy is intact except for its name, which has only punctuation and so leaves nothing to
  // build a file name from.
  write_zip(zip, {{"Own.bexlorcopy", changed(accountant, sent.copy_bytes(), "UPDATE company_info SET name = '&!?'")}});
  EXPECT_EQ(inspect(zip), "The company name in that package can't be used.");

  // Entries that inflate far past their stored size are not opened.
  write_zip(zip, {{"Bomb.bexlorcopy", std::string(4 << 20, '\0')}});
  EXPECT_EQ(inspect(zip), not_a_package);
  // Only the accountant's own books may be in the folder; a refused package must add no file
  // there.
  for (const auto& name : company_tests::folder_names(accountant.companies()))
    EXPECT_TRUE(name.starts_with("own-books.sqlite")) << name;
}

TEST(OpeningAPackage, AnEntryThatLiesAboutItsSizeIsCountedAsItInflates) {
  Host accountant;
  auto zip = accountant.temp / "lying.zip";
  write_zip(zip, {{"Bomb.bexlorcopy", std::string(3 << 20, 'a')}});
  // Declare 1000 bytes in both headers: only what the decompressor produces can be believed.
  std::string bytes = testing_support::read_file(zip);
  // Writes the size as four little-endian bytes: e8 03 00 00 is 0x3e8, or 1000, while the entry
  // really inflates to 3145728 bytes.
  auto patch = [&](std::size_t at) {
    bytes[at] = char(0xe8);
    bytes[at + 1] = 3;
    bytes[at + 2] = 0;
    bytes[at + 3] = 0;
  };
  patch(22);  // local header: uncompressed size
  // The explicit length keeps all four signature bytes. In a central directory record the
  // uncompressed size sits 24 bytes after the signature, against 22 in the local header, and both
  // must tell the same lie.
  auto central = bytes.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  patch(central + 24);
  testing_support::write_file(zip, bytes);
  EXPECT_EQ(accountant.error("inspect_accountant_package", {{"path", zip.string()}}), not_a_package);
  EXPECT_EQ(company_tests::folder_names(accountant.companies()), std::vector<std::string>{});
}

TEST(OpeningAPackage, FindsTheFirstCopyEntryAnywhereInTheArchive) {
  Sent first("First Books"), second("Second Books");
  Host accountant;
  auto zip = accountant.temp / "two.zip";
  // Other files are skipped, a folder in front of the name doesn't matter, and the earlier of two
  // copies wins.
  write_zip(zip, {{"notes.txt", "x"},
                  {"inside/a folder/First.bexlorcopy", first.copy_bytes()},
                  {"Second.bexlorcopy", second.copy_bytes()}});
  auto info = accountant.ok("inspect_accountant_package", {{"path", zip.string()}});
  EXPECT_EQ(info["name"], "First Books");
  // The file name comes from the company name stored in the copy, not from the zip entry, which is
  // called First.
  EXPECT_EQ(info["file"], "first-books-accountant-copy.sqlite");
}

TEST(OpeningAPackage, InspectsThenOpensReplacingAnOlderCopyWithUnsentEntries) {
  Sent sent;
  Host accountant;
  auto path = sent.package.string();
  auto info = accountant.ok("inspect_accountant_package", {{"path", path}});
  // madeAt varies from run to run, so it is copied from the answer itself; the check below only
  // fixes its length, 19 characters as in "2026-01-11 09:30:00".
  EXPECT_EQ(info.dump(), Json({{"name", "Maple & Co. Ltd"},
                               {"madeAt", info["madeAt"]},
                               {"lastEntryDate", "2026-01-11"},
                               {"file", "maple-co-ltd-accountant-copy.sqlite"},
                               {"replaces", false},
                               {"unsentEntries", 0}})
                             .dump());
  EXPECT_EQ(info["madeAt"].get<std::string>().size(), 19u);
  // Inspecting leaves the companies folder empty; only opening puts the copy there.
  EXPECT_EQ(company_tests::folder_names(accountant.companies()), std::vector<std::string>{});

  auto opened = accountant.ok("open_accountant_package", {{"path", path}});
  EXPECT_EQ(
      opened,
      Json({{"file", "maple-co-ltd-accountant-copy.sqlite"}, {"name", "Maple & Co. Ltd"}, {"accountantCopy", true}}));
  EXPECT_EQ(accountant.ok("list_companies")[0]["accountantCopy"], true);
  accountant.ok("open_company", {{"file", opened["file"]}});
  // Three entries of the accountant's own, dated February 1 to 3 and not sent, which the next
  // inspection has to count.
  for (int i = 0; i < 3; ++i) post(accountant, "2026-02-0" + std::to_string(i + 1), 100);

  // A newer package of the same books, while the older copy is the open company.
  sent.client.ok("make_accountant_package", {{"path", path}});
  info = accountant.ok("inspect_accountant_package", {{"path", path}});
  EXPECT_EQ(info["replaces"], true);
  EXPECT_EQ(info["unsentEntries"], 3);
  accountant.ok("open_accountant_package", {{"path", path}});
  // Replacing the file under the open company closes it, so the new copy must be opened explicitly
  // before further commands.
  EXPECT_EQ(accountant.ok("current_company"), nullptr);
  auto names = company_tests::folder_names(accountant.companies());
  EXPECT_EQ(names, (std::vector<std::string>{"maple-co-ltd-accountant-copy.sqlite", "replaced"}));
  auto replaced = company_tests::folder_names(accountant.companies() / "replaced");
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_TRUE(replaced[0].starts_with("maple-co-ltd-accountant-copy replaced ")) << replaced[0];
  auto reopened = accountant.ok("open_company", {{"file", "maple-co-ltd-accountant-copy.sqlite"}});
  // The accountant's three entries stay behind in the file set aside; the new copy holds just the
  // client's two.
  EXPECT_EQ(reopened["accountantCopy"]["ownEntries"], 0);
  EXPECT_EQ(accountant.ok("list_journal_entries", {{"from", "2026-01-01"}, {"to", "2026-12-31"}}).size(), 2u);
}

TEST(OpeningAPackage, AFileOfTheTargetNameThatIsNoCopyIsSetAsideToo) {
  Sent sent("Empty Books", 0);
  Host accountant;
  // An ordinary company whose file name happens to equal the one the package will want.
  auto own = accountant.create("Empty Books accountant copy");
  ASSERT_EQ(own, "empty-books-accountant-copy.sqlite");
  auto info = accountant.ok("inspect_accountant_package", {{"path", sent.package.string()}});
  EXPECT_EQ(info["lastEntryDate"], nullptr);
  EXPECT_EQ(info["replaces"], true);
  // The file in the way isn't a copy, so it has no unsent entries to report, though it will still
  // be replaced.
  EXPECT_EQ(info["unsentEntries"], 0);
  accountant.ok("open_accountant_package", {{"path", sent.package.string()}});
  EXPECT_EQ(company_tests::folder_names(accountant.companies() / "replaced").size(), 1u);
  // The same file name now opens the client's books; the accountant's own company is the one file
  // in "replaced".
  EXPECT_EQ(accountant.ok("open_company", {{"file", own}})["name"], "Empty Books");
}
