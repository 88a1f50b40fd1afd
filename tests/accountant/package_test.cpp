/*
 * Makes packages from real books on a test host and takes them apart again, checking the entry
 * names, zip headers, CSV text and the database inside. The copy is compared with the books it
 * came from: it carries stamps and drops private details, while the source gains nothing but a
 * books id. Further tests cover fiscal years, awkward company names, and what stays on disk when a
 * package can't be made. Many expected names depend on the host's current date, so they are
 * computed from it.
 */
#include "accountant/package.hpp"
#include "accountant/product_site.hpp"
#include "accountant/books.hpp"

using namespace accountant_tests;

namespace {

std::string year_of(const std::string& date) { return date.substr(0, 4); }
std::string year_before(const std::string& date) { return std::to_string(std::stoi(date.substr(0, 4)) - 1); }

// Returns the first row as text or null values, or an empty array if there is none. The bytes go
// to disk first so that they can be opened as a database, and every call overwrites the same file,
// which stays in the host's temp folder.
Json read_copy(Host& host, const std::string& bytes, const std::string& sql) {
  auto path = host.temp / "extracted.sqlite";
  testing_support::write_file(path, bytes);
  auto conn = company_tests::plain(path);
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt) << sql;
  Json row = Json::array();
  if (stmt && *stmt->step())
    for (int c = 0; c < stmt->column_count(); ++c)
      row.push_back(stmt->is_null(c) ? Json(nullptr) : Json(stmt->text(c)));
  return row;
}

std::string books_id(Host& host, const std::string& file) {
  auto conn = company_tests::plain(host.companies() / file);
  // An id that isn't set comes back as an empty string, so the length check in the test below
  // would catch it.
  return conn.query_optional_text("SELECT books_id FROM company_info")->value_or("");
}

}  // namespace

TEST(AccountantPackage, SixEntriesInOrderWithTheStampedCopyReportsAndReadMe) {
  Host host;
  auto file = client_books(host, "Maple & Co. Ltd", 0);
  auto today = accountant_tests::today(host);
  // Dating the entries today puts them in the current fiscal year, so the previous year's reports
  // must come out empty.
  post(host, today, 1000);
  post(host, today, 2000);
  post(host, today, 4321, "Owner's \"draw\", cash");
  // Leaves a row in backups, so the count of 0 read from the copy later shows that the list was
  // cleared.
  host.ok("back_up_company");
  {
    auto conn = company_tests::plain(host.companies() / file);
    // Puts a key in the books so that the test can see it missing from the copy but still present
    // in the source.
    ASSERT_TRUE(conn.exec("UPDATE invoice_settings SET stripe_key = 'rk_test_placeholder'"));
  }
  // Reads through a fresh connection that closes on return, so both snapshots show what is stored
  // in the file.
  auto rows = [&] {
    auto conn = company_tests::plain(host.companies() / file);
    return company_tests::all_rows(conn);
  };
  auto before = rows();
  auto destination = host.temp / "Maple books.zip";
  EXPECT_EQ(host.ok("make_accountant_package", {{"path", destination.string()}}), nullptr);

  auto entries = read_zip(destination);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::string y = year_of(today), last = year_before(today);
  // The order is part of the format: the copy comes first, then the current year to date, then the
  // full year before it, and the read-me last. The checks below use these positions.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Maple & Co. Ltd.bexlorcopy", "Trial Balance " + today + ".csv",
                       "General Ledger " + y + "-01-01 to " + today + ".csv", "Trial Balance " + last + "-12-31.csv",
                       "General Ledger " + last + "-01-01 to " + last + "-12-31.csv", "Read me.txt"}));
  for (const auto& stored : central_directory(destination)) {
    EXPECT_EQ(stored.method, 8) << stored.name;       // Deflate
    EXPECT_EQ(stored.dos_time, 0) << stored.name;     // 00:00
    // The packed date holds years since 1980 above bit 8, the month from bit 5 and the day in the
    // low bits: 0x21 is 1 << 5 plus 1, so January 1 of year 0. A fixed time keeps the clock out of
    // the headers.
    EXPECT_EQ(stored.dos_date, 0x21) << stored.name;  // 1980-01-01
    EXPECT_FALSE(stored.name.ends_with("/")) << stored.name;
  }
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_TRUE(
      entries[2].bytes.starts_with("\xEF\xBB\xBF"
                                   "Account,Name,Date,Entry,Memo,Description,Debit,Credit,Balance\r\n"));
  // The balance runs across all three entries: 10.00 + 20.00 + 43.21 = 73.21. The quotes in the
  // memo are doubled and its comma forces the outer ones.
  EXPECT_NE(entries[2].bytes.find("1000,Cash on Hand," + today + ",3,\"Owner's \"\"draw\"\", cash\",,43.21,,73.21\r\n"),
            std::string::npos)
      << entries[2].bytes;
  EXPECT_TRUE(entries[1].bytes.ends_with(",Total,,73.21,73.21\r\n")) << entries[1].bytes;
  EXPECT_EQ(entries[3].bytes,
            "\xEF\xBB\xBF"
            "Trial balance as of " +
                last + "-12-31\r\nAccount,Name,GIFI,Debit,Credit\r\n,Total,,0.00,0.00\r\n");
  EXPECT_EQ(entries[5].bytes, accountant::read_me("Maple & Co. Ltd"));
  auto& readme = entries[5].bytes;
  // As many carriage returns as line feeds, seven of each, matches seven CRLF line ends.
  EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), 7);
  EXPECT_EQ(std::count(readme.begin(), readme.end(), '\r'), 7);
  EXPECT_TRUE(readme.ends_with("\r\n"));
  EXPECT_NE(readme.find("\r\n" + std::string(accountant::product_site) + ", then choose \"Open a client's books\""),
            std::string::npos);

  // The copy is stamped; the open books only got their books id.
  auto stamp = read_copy(
      host, entries[0].bytes,
      "SELECT books_id, length(copy_id), copy_base_entry_id, copy_base_account_id = (SELECT max(id) FROM accounts), "
      "setup_done, (SELECT stripe_key FROM invoice_settings), (SELECT count(*) FROM backups), "
      "copy_made_at LIKE '____-__-__ __:__:__', (SELECT journal_mode FROM pragma_journal_mode) FROM company_info");
  auto id = books_id(host, file);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(stamp, Json::parse(R"([")" + id + R"(", "32", "3", "1", "1", null, "0", "1", "delete"])"));
  auto after = rows();
  // The new books id is turned back into NULL in the row's text, so the comparison passes only if
  // it is the sole change to the source.
  for (auto& row : after["company_info"]) row.replace(row.find(id), id.size(), "NULL");
  EXPECT_EQ(after, before);

  // A second package keeps the books id and names a new copy.
  auto first_copy = read_copy(host, entries[0].bytes, "SELECT copy_id FROM company_info");
  host.ok("make_accountant_package", {{"path", destination.string()}});
  auto again = read_zip(destination);
  ASSERT_EQ(again.size(), 6u);
  EXPECT_EQ(books_id(host, file), id);
  EXPECT_EQ(read_copy(host, again[0].bytes, "SELECT books_id FROM company_info")[0], id);
  // The books id ties packages of the same books together, while the copy id tells one package
  // from another.
  EXPECT_NE(read_copy(host, again[0].bytes, "SELECT copy_id FROM company_info"), first_copy);
  // No partial file may remain. extracted.sqlite is there because read_copy leaves its working
  // file behind.
  EXPECT_EQ(company_tests::folder_names(host.temp.path()),
            (std::vector<std::string>{"Documents", "Maple books.zip", "data", "extracted.sqlite", "today.sqlite"}));
}

TEST(AccountantPackage, FiscalYearsFollowTheStartMonth) {
  Host host;
  auto made =
      host.ok("create_company", {{"name", "April Books"}, {"fiscalYearStartMonth", 4}, {"modules", Json::array()}});
  host.ok("open_company", {{"file", made["file"]}});
  auto today = accountant_tests::today(host);
  int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2));
  // The year starts in April: in February 2026 the current one began on 2025-04-01, so the
  // previous one runs from 2024-04-01 to 2025-03-31. In May 2026 it began on 2026-04-01.
  int start = month >= 4 ? year : year - 1;
  auto destination = host.temp / "april.zip";
  host.ok("make_accountant_package", {{"path", destination.string()}});
  auto entries = read_zip(destination);
  // Books without a single entry still give all six files.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[2].name, "General Ledger " + std::to_string(start) + "-04-01 to " + today + ".csv");
  EXPECT_EQ(entries[3].name, "Trial Balance " + std::to_string(start) + "-03-31.csv");
  EXPECT_EQ(entries[4].name,
            "General Ledger " + std::to_string(start - 1) + "-04-01 to " + std::to_string(start) + "-03-31.csv");
}

TEST(AccountantPackage, TheCopyEntryNameCanNeverClimbOutOfTheFolder) {
  struct Case {
    const char* company;
    const char* entry;
  };
  // Separators, characters that file systems reject and control characters are dropped, and
  // leading dots and spaces are trimmed: "../x" loses its slash and then its dots, leaving "x". If
  // nothing remains, the name falls back to "Books". Accented letters are kept.
  for (auto [company, entry] :
       {Case{"Maple & Co. Ltd", "Maple & Co. Ltd.bexlorcopy"}, Case{"../x", "x.bexlorcopy"},
        Case{"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij.bexlorcopy"}, Case{"...", "Books.bexlorcopy"},
        Case{" . .hidden ", "hidden.bexlorcopy"}, Case{"Tab\tNew\nLine", "TabNewLine.bexlorcopy"},
        Case{"Café Ltée", "Café Ltée.bexlorcopy"}, Case{"", "Books.bexlorcopy"}})
    EXPECT_EQ(accountant::copy_entry_name(company), entry) << company;

  // The name kept in the copy and shown everywhere stays as the client typed it.
  Host client, accountant;
  client_books(client, "../Evil Books");
  auto package = client.temp / "evil.zip";
  client.ok("make_accountant_package", {{"path", package.string()}});
  EXPECT_EQ(read_zip(package)[0].name, "Evil Books.bexlorcopy");
  auto info = accountant.ok("inspect_accountant_package", {{"path", package.string()}});
  EXPECT_EQ(info["name"], "../Evil Books");
  // The accountant's file name is built from the stored company name, so it has to drop the "../"
  // on its own.
  EXPECT_EQ(info["file"], "evil-books-accountant-copy.sqlite");

  // A name beyond ASCII is flagged as UTF-8, so every unzip program reads it the same.
  Host cafe;
  client_books(cafe, "Café Ltée", 0);
  auto accented = cafe.temp / "cafe.zip";
  cafe.ok("make_accountant_package", {{"path", accented.string()}});
  auto stored = central_directory(accented);
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored[0].name, "Café Ltée.bexlorcopy");
  // Bit 11 of the zip flags, 0x800, marks the name as UTF-8.
  EXPECT_TRUE(stored[0].flags & 0x800);
}

TEST(AccountantPackage, RefusedInACopyAndAFailedWriteLeavesNothingBehind) {
  Host client;
  client_books(client, "Failing Books");
  auto destination = client.temp / "out" / "books.zip";
  fs::create_directories(destination.parent_path());
  // A file already at the destination is replaced when the package succeeds and kept when it
  // fails; both cases follow.
  testing_support::write_file(destination, "older package");
  // Leftovers of an earlier attempt are cleared before the copy is made.
  testing_support::write_file(destination.string() + ".partial", "stale");
  testing_support::write_file(destination.string() + ".books.partial", "stale");
  client.ok("make_accountant_package", {{"path", destination.string()}});
  // Both partial files are gone, the stale ones as well as those of this run.
  EXPECT_EQ(company_tests::folder_names(destination.parent_path()), std::vector<std::string>{"books.zip"});

  // The copy can't be made where something the command can't clear is in the way.
  testing_support::write_file(destination, "older package");
  // A folder with something in it sits where the temporary copy would go, so the copy step fails
  // before the older package is touched.
  fs::create_directories(destination.string() + ".books.partial/inside");
  EXPECT_FALSE(client.call("make_accountant_package", {{"path", destination.string()}}).ok);
  EXPECT_EQ(testing_support::read_file(destination), "older package");
  EXPECT_EQ(company_tests::folder_names(destination.parent_path()),
            (std::vector<std::string>{"books.zip", "books.zip.books.partial"}));
  // A folder that doesn't exist: nothing is written at all.
  EXPECT_FALSE(client.call("make_accountant_package", {{"path", (client.temp / "missing" / "b.zip").string()}}).ok);
  EXPECT_FALSE(fs::exists(client.temp / "missing"));

  // In an accountant's copy the command stops before any file is touched.
  fs::remove_all(destination.string() + ".books.partial");
  client.ok("make_accountant_package", {{"path", destination.string()}});
  Host accountant;
  auto file = accountant.ok("open_accountant_package", {{"path", destination.string()}})["file"];
  accountant.ok("open_company", {{"file", file}});
  auto again = accountant.temp / "again.zip";
  // An ordinary run would clear this leftover, so finding it unchanged shows that the refusal came
  // before the clean-up.
  testing_support::write_file(again.string() + ".partial", "left alone");
  EXPECT_EQ(accountant.error("make_accountant_package", {{"path", again.string()}}),
            "Sending books to an accountant isn't available in an accountant's copy.");
  EXPECT_EQ(testing_support::read_file(again.string() + ".partial"), "left alone");
  EXPECT_FALSE(fs::exists(again));
}

TEST(AccountantPackage, NeedsAnOpenCompany) {
  Host host;
  EXPECT_EQ(host.error("make_accountant_package", {{"path", (host.temp / "a.zip").string()}}), "No company is open");
}

TEST(AccountantPackage, TheReadMeAndThePagesNameTheSameWebAddress) {
  // Reads the web page source as plain text from the source tree, whose path is set at compile
  // time. The declaration must match character for character, so even changing its quotes or
  // spacing breaks this test.
  auto pages = testing_support::read_file(fs::path(BEXLOR_SOURCE_DIR) / "pages/src/lib/product.js");
  EXPECT_NE(pages.find("export const productSite = '" + std::string(accountant::product_site) + "';"),
            std::string::npos);
}
