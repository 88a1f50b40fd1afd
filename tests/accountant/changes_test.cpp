// The accountant's own changes and their export in a copy, and bringing a changes file into
// the client's books, through the command table on real company files.
#include "accountant/books.hpp"

using namespace accountant_tests;

namespace {

const std::string sent_message =
    "You've already sent this entry to your client, so it can't be changed. Add a correcting entry instead.";
const std::string not_a_copy = "These aren't an accountant's copy of someone's books.";

// The client's books (entries 1 and 2) sent as a package and opened by the accountant.
struct RoundTrip {
  // Each side has a Host of its own, with separate folders and settings, as if on two computers.
  // The package file is what passes between them.
  Host client;
  Host accountant;
  // Initialised from client.temp, so it has to be declared after client.
  fs::path package = client.temp / "books.zip";
  fs::path copy_file;

  RoundTrip() {
    client_books(client, "Maple & Co. Ltd", 2);
    // Packages the company that client_books has left open in the client's host.
    client.ok("make_accountant_package", {{"path", package.string()}});
    // An export is refused while the accountant has no name, so one is set before any test needs
    // it.
    accountant.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}, {"firm", "Lovelace CPA"}}}});
    auto file = accountant.ok("open_accountant_package", {{"path", package.string()}})["file"];
    accountant.ok("open_company", {{"file", file}});
    // The command answers a bare file name, which is joined to the companies folder so that
    // change_copy can open the same file by itself.
    copy_file = accountant.companies() / file.get<std::string>();
  }

  // A change to the copy that its own rules would refuse, on a connection of the test's.
  void change_copy(const std::string& sql) {
    // This is a second connection to a file the host also has open. The change must be complete
    // when the call returns, so that the host's next command sees it.
    auto conn = company_tests::plain(copy_file);
    auto done = conn.exec(sql);
    EXPECT_TRUE(done) << sql << ": " << (done ? "" : done.error().message());
  }

  static Json exec(Host& host, const std::string& sql) {
    // Runs on the host's own connection, unlike change_copy. Temporary triggers belong to the
    // connection that made them, so those meant to hit the host's commands have to be created
    // through here.
    auto done = host.state.with_conn([&](db::Connection& conn) { return conn.exec(sql); });
    EXPECT_TRUE(done) << sql << ": " << (done ? "" : done.error().message());
    return nullptr;
  }
  static std::string text(Host& host, const std::string& sql) {
    // A missing value becomes an empty string, and a failed call answers its message, so a
    // comparison in a test shows what went wrong.
    auto value = host.state.with_conn(
        [&](db::Connection& conn) -> Result<std::string> { return conn.query_optional_text(sql)->value_or(""); });
    return value ? *value : value.error().message();
  }
  static testing_support::TableRows rows(Host& host) {
    // Taken before and after a command, these snapshots are compared to show that it changed
    // nothing.
    auto all = host.state.with_conn(
        [](db::Connection& conn) -> Result<testing_support::TableRows> { return company_tests::all_rows(conn); });
    EXPECT_TRUE(all);
    return all ? *all : testing_support::TableRows{};
  }
  std::string copy_id() { return text(accountant, "SELECT copy_id FROM company_info"); }
  std::string books_id() { return text(client, "SELECT books_id FROM company_info"); }

  Json exported(const fs::path& path) { return accountant.ok("export_accountant_changes", {{"path", path.string()}}); }

  // A changes file for the client's books, holding these accounts and entries.
  fs::path changes(const std::string& name, Json accounts, Json entries, const std::string& books = "") {
    // Builds the document by hand instead of exporting it, so tests can include accounts and
    // entries that a real copy might never produce. An empty books argument means the client's own
    // id; any other value makes a file meant for different books. The firm has a blank on both
    // sides on purpose, and these blanks show up again in the sender's label.
    Json doc = {{"format", "bexlor-accounting-changes"},
                {"version", 1},
                {"booksId", books.empty() ? books_id() : books},
                {"copyId", "c0py"},
                {"company", "Maple & Co. Ltd"},
                {"from", {{"name", "Ada"}, {"firm", " Lovelace CPA "}}},
                {"madeAt", "2026-03-01 09:30:00"},
                {"accounts", std::move(accounts)},
                {"entries", std::move(entries)}};
    auto path = client.temp / name;
    testing_support::write_file(path, doc.dump(2));
    return path;
  }
};

// The description is padded with blanks: a preview shows them, and posting trims them away.
Json line(const std::string& number, const std::string& name, std::int64_t debit, std::int64_t credit) {
  return {{"accountNumber", number},
          {"accountName", name},
          {"description", " note "},
          {"debitCents", debit},
          {"creditCents", credit}};
}

Json change_entry(const std::string& uid, const std::string& date, const std::string& memo, Json lines) {
  return {{"uid", uid}, {"date", date}, {"memo", memo}, {"lines", std::move(lines)}};
}

// Debits 700 cents to the given account and credits cash with the same. The debit line is named
// Adjustments whatever its number, so entries using 6100 also show that accounts are matched by
// number and not by name.
Json balanced(const std::string& uid, const std::string& date = "2026-03-01", const std::string& debit = "6999",
              const std::string& memo = "Accrual") {
  return change_entry(uid, date, memo, {line(debit, "Adjustments", 700, 0), line("1000", "Cash", 0, 700)});
}

Json account(const std::string& number, const std::string& name, const std::string& type, Json gifi = nullptr) {
  return {{"number", number}, {"name", name}, {"type", type}, {"gifiCode", gifi}};
}

// Joins status and explanation for comparison, as in "exists: Already in your books as Sales." A
// null note adds nothing, which leaves plain "exists".
std::vector<std::string> statuses(const Json& items) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    std::string text = item["status"].get<std::string>();
    for (const char* key : {"note", "problem"})
      if (item.contains(key) && !item[key].is_null()) text += ": " + item[key].get<std::string>();
    out.push_back(text);
  }
  return out;
}

}  // namespace

TEST(AccountantChanges, ListTheOwnWorkInOrderAndExportItAllMarkingEntriesSent) {
  RoundTrip t;
  auto& host = t.accountant;
  host.ok("create_account", {{"account", {{"number", "6999"}, {"name", "Adjustments"}, {"type", "expense"}}}});
  host.ok("create_account",
          {{"account", {{"number", "10000"}, {"name", "Accrued"}, {"type", "liability"}, {"gifiCode", "2680"}}}});
  // Posted out of date order, so the order of ids (later, earlier, same_day) differs from the
  // order the list should have.
  auto later = post(host, "2026-02-05", 500, "Later");
  auto earlier = post(host, "2026-02-01", 300, "Earlier");
  auto same_day = post(host, "2026-02-01", 200, "Same day");
  auto dropped = post(host, "2026-01-31", 100, "Dropped");
  // A voided entry is no longer work to send, so it must be missing from both the list and the
  // export.
  host.ok("void_journal_entry", {{"id", dropped}});

  auto own = host.ok("accountant_changes");
  // Account numbers sort as text, which puts 10000 ahead of 6999. The accounts that came with the
  // client's books aren't listed.
  EXPECT_EQ(own["accounts"], Json::parse(R"([
    {"number": "10000", "name": "Accrued", "type": "liability", "gifiCode": "2680"},
    {"number": "6999", "name": "Adjustments", "type": "expense", "gifiCode": null}])"));
  std::vector<std::int64_t> order;
  for (const auto& e : own["entries"]) order.push_back(e["entryId"]);
  // By date first, then in the order of posting for the two entries on 2026-02-01. The client's
  // own entries 1 and 2 are left out.
  EXPECT_EQ(order, (std::vector<std::int64_t>{earlier, same_day, later}));
  const std::string copy = t.copy_id();
  // The uid joins the copy's id and the entry's id. It stays the same from one export to the next,
  // which is what lets the client's side recognise an entry it already has.
  EXPECT_EQ(own["entries"][0], Json({{"entryId", earlier},
                                     {"sent", false},
                                     {"uid", copy + "-" + std::to_string(earlier)},
                                     {"date", "2026-02-01"},
                                     {"memo", "Earlier"},
                                     {"lines", Json::parse(R"([
    {"accountNumber": "1000", "accountName": "Cash on Hand", "description": "", "debitCents": 300, "creditCents": 0},
    {"accountNumber": "4000", "accountName": "Sales", "description": "", "debitCents": 0, "creditCents": 300}])")}}));

  // An earlier file at the path is replaced; nothing is left beside it.
  fs::create_directories(host.temp / "out");
  auto path = host.temp / "out" / "changes.bexlorchanges";
  testing_support::write_file(path, "earlier");
  host.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}, {"firm", "Lovelace CPA"}}}});
  // The answer counts entries, not accounts: three entries go out, and the two new accounts aren't
  // in the number.
  EXPECT_EQ(t.exported(path), 3);
  EXPECT_EQ(company_tests::folder_names(host.temp / "out"), std::vector<std::string>{"changes.bexlorchanges"});
  std::string written = testing_support::read_file(path);
  EXPECT_EQ(written.back(), '}');
  auto file = Json::parse(written);
  EXPECT_EQ(file["format"], "bexlor-accounting-changes");
  EXPECT_EQ(file["version"], 1);
  EXPECT_EQ(file["booksId"], t.books_id());
  EXPECT_EQ(file["copyId"], copy);
  EXPECT_EQ(file["company"], "Maple & Co. Ltd");
  EXPECT_EQ(file["from"], Json({{"name", "Ada"}, {"firm", "Lovelace CPA"}}));
  // The day alone is compared, since the time of day moves on between export and check. It has to
  // be the local day, which can differ from the UTC one.
  EXPECT_EQ(file["madeAt"].get<std::string>().substr(0, 10), today(host));
  EXPECT_EQ(file["accounts"], own["accounts"]);
  ASSERT_EQ(file["entries"].size(), 3u);
  // The exported entry equals the listed one minus entryId and sent, which have a meaning inside
  // the copy only.
  Json first = own["entries"][0];
  first.erase("entryId");
  first.erase("sent");
  EXPECT_EQ(file["entries"][0], first);

  Json after = host.ok("accountant_changes");
  for (const auto& e : after["entries"]) EXPECT_EQ(e["sent"], true);
  EXPECT_EQ(host.ok("current_company")["accountantCopy"]["unsentEntries"], 0);
  // Once sent, an entry is frozen, because the client may already have it under this uid.
  EXPECT_EQ(host.error("update_journal_entry", {{"id", later}, {"entry", entry(host, "2026-02-05", 5)}}), sent_message);

  // A later export holds everything again; entries sent before keep their first stamp.
  t.change_copy("UPDATE accountant_sent SET sent_at = '2000-01-01 00:00:00'");
  auto newest = post(host, "2026-03-01", 900, "Newest");
  EXPECT_EQ(t.exported(path), 4);
  EXPECT_EQ(Json::parse(testing_support::read_file(path))["entries"].size(), 4u);
  // Yields 1 after an id whose stamp was kept and 0 after one stamped by the second export. The
  // list is in id order, so later, posted first, leads it, and newest is the one with 0.
  EXPECT_EQ(RoundTrip::text(host,
                            "SELECT group_concat(journal_entry_id || ' ' || (sent_at = '2000-01-01 00:00:00'), "
                            "',') FROM accountant_sent"),
            std::to_string(later) + " 1," + std::to_string(earlier) + " 1," + std::to_string(same_day) + " 1," +
                std::to_string(newest) + " 0");
}

TEST(AccountantChanges, ExportRefusesBeforeWritingAnything) {
  RoundTrip t;
  auto& client = t.client;
  auto path = (client.temp / "x.bexlorchanges").string();
  // The name is checked before the books are.
  EXPECT_EQ(client.error("export_accountant_changes", {{"path", path}}),
            "Enter your name, so your client knows who the changes are from.");
  // The same command on the same books now gets past the name and fails on the next check, which
  // proves the order of the two.
  client.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}}}});
  EXPECT_EQ(client.error("export_accountant_changes", {{"path", path}}), not_a_copy);
  EXPECT_EQ(client.error("accountant_changes"), not_a_copy);

  auto& host = t.accountant;
  path = (host.temp / "x.bexlorchanges").string();
  // A fresh copy holds the client's two entries, but none of the accountant's own, so there is
  // nothing to send.
  EXPECT_EQ(host.error("export_accountant_changes", {{"path", path}}),
            "You haven't added any journal entries or accounts to send yet.");
  EXPECT_FALSE(fs::exists(path));

  // Accounts alone: no entries, nothing marked; a firm of blanks is none.
  host.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}}}});
  host.ok("create_account", {{"account", {{"number", "6999"}, {"name", "Adjustments"}, {"type", "expense"}}}});
  // Written straight to the settings file, so that the blanks reach the export untouched by the
  // profile command. The name comes out trimmed as Ada, and the firm as null.
  testing_support::write_file(host.data / "settings.json",
                              R"({"accountant_name": "  Ada  ", "accountant_firm": "   "})");
  // Zero is a success here: the account is in the file, and the count speaks of entries.
  EXPECT_EQ(host.ok("export_accountant_changes", {{"path", path}}), 0);
  auto file = Json::parse(testing_support::read_file(path));
  EXPECT_EQ(file["from"], Json({{"name", "Ada"}, {"firm", nullptr}}));
  EXPECT_EQ(file["entries"], Json::array());
  EXPECT_EQ(file["accounts"].size(), 1u);
  EXPECT_EQ(RoundTrip::text(host, "SELECT count(*) FROM accountant_sent"), "0");
}

TEST(AccountantChanges, AFailedExportMarksNothingAndLeavesAnEarlierFileAsItWas) {
  RoundTrip t;
  auto& host = t.accountant;
  auto first = post(host, "2026-02-01", 300, "First");
  auto second = post(host, "2026-02-02", 400, "Second");
  auto path = host.temp / "changes.bexlorchanges";
  testing_support::write_file(path, "earlier");

  // Marking the second entry fails, as a full disk would make it.
  t.change_copy("CREATE TRIGGER refuse_mark BEFORE INSERT ON accountant_sent WHEN NEW.journal_entry_id = " +
                std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  // The refusal hits the second entry alone. A mark already made for the first has to be taken
  // back with it, or that entry would count as sent though no file was delivered.
  EXPECT_EQ(host.error("export_accountant_changes", {{"path", path.string()}}), "database or disk is full");
  EXPECT_EQ(testing_support::read_file(path), "earlier");
  // No half-written file may stay next to the target; data is the host's own folder.
  EXPECT_EQ(company_tests::folder_names(host.temp.path()), (std::vector<std::string>{"changes.bexlorchanges", "data"}));
  EXPECT_EQ(RoundTrip::text(host, "SELECT count(*) FROM accountant_sent"), "0");
  // Succeeds because the failed export left the first entry unsent, and a sent one couldn't be
  // changed.
  host.ok("update_journal_entry", {{"id", first}, {"entry", entry(host, "2026-02-01", 350, "First, revised")}});
  t.change_copy("DROP TRIGGER refuse_mark");

  // A file that can't be written marks nothing either.
  auto nowhere = host.temp / "missing" / "changes.bexlorchanges";
  EXPECT_EQ(host.error("export_accountant_changes", {{"path", nowhere.string()}}), "No such file or directory");
  EXPECT_EQ(host.ok("current_company")["accountantCopy"]["unsentEntries"], 2);

  EXPECT_EQ(t.exported(path), 2);
  // The next good export carries the revision made in between, not the text from the failed
  // attempt.
  EXPECT_EQ(Json::parse(testing_support::read_file(path))["entries"][0]["memo"], "First, revised");
  EXPECT_EQ(host.ok("current_company")["accountantCopy"]["unsentEntries"], 0);
}

TEST(BringingInChanges, ProblemsAreReportedPerItemAndNothingIsWrittenWhileAnyStands) {
  RoundTrip t;
  auto& client = t.client;
  // The lock includes its last day, which is why u-4, dated 2026-01-31 itself, is refused below.
  client.ok("set_locked_through", {{"date", "2026-01-31"}});
  // Six accounts, one per outcome: same number with another type, same type with another name, an
  // exact match, a new one, a GIFI code outside the range for expenses, and an unknown type. Among
  // the entries, the second u-1 repeats a uid within the file, 5555 is found neither in the books
  // nor in the file, and u-3 has 700 cents against 500.
  auto path = t.changes(
      "problems.bexlorchanges",
      {account("1000", "Cash", "expense"), account("4000", "Revenue from sales", "revenue"),
       account("6100", "Rent", "expense"), account("6999", "Adjustments", "expense", "8810"),
       account("7000", "Bad code", "expense", "1234"), account("7001", "Odd", "strange")},
      {balanced("u-1"), balanced("u-1"),
       change_entry("u-2", "2026-03-01", "Ghost", {line("5555", "Ghost", 700, 0), line("1000", "Cash", 0, 700)}),
       change_entry("u-3", "2026-03-01", "Uneven", {line("6999", "Adj", 700, 0), line("1000", "Cash", 0, 500)}),
       balanced("u-4", "2026-01-31")});
  // Taken after the lock date is set, so that change isn't mistaken for one made by the preview.
  auto before = RoundTrip::rows(client);
  auto preview = client.ok("preview_accountant_changes", {{"path", path.string()}});
  EXPECT_EQ(RoundTrip::rows(client), before);
  // The label puts the firm in brackets with its blanks kept, hence the gaps inside them.
  EXPECT_EQ(preview["from"], "Ada ( Lovelace CPA )");
  EXPECT_EQ(preview["madeAt"], "2026-03-01 09:30:00");
  EXPECT_EQ(statuses(preview["accounts"]),
            (std::vector<std::string>{
                "problem: Account 1000 in your books is a different kind of account (asset). Ask your accountant to "
                "use another number.",
                "exists: Already in your books as Sales.", "exists", "new",
                "problem: Expense accounts use GIFI codes 8520 to 9999.", "problem: Unknown account type: strange"}));
  // The first u-1 is new although 6999 isn't in the client's books yet: accounts from the same
  // file count when entries are checked. The second u-1 is "already" and not a problem, as the
  // first one covers it.
  EXPECT_EQ(
      statuses(preview["entries"]),
      (std::vector<std::string>{
          "new", "already", "problem: Account 5555 (Ghost) isn't in your books.",
          "problem: Debits ($7.00) and credits ($5.00) must be equal.",
          "problem: The books are locked through 2026-01-31, so nothing dated 2026-01-31 can be posted, changed or "
          "voided. To change that period, move the lock date in Settings."}));
  EXPECT_EQ(preview["newEntries"], 1);
  EXPECT_EQ(preview["newAccounts"], 1);
  // One problem anywhere blocks the whole file, even with a good entry and a good account in it.
  EXPECT_EQ(preview["canApply"], false);
  EXPECT_EQ(preview["accounts"][3], Json::parse(R"({"number": "6999", "name": "Adjustments", "type": "expense",
                                                   "gifiCode": "8810", "status": "new", "note": null})"));
  EXPECT_EQ(preview["entries"][0]["lines"][0]["description"], " note ");

  EXPECT_EQ(client.error("apply_accountant_changes", {{"path", path.string()}}),
            "Some of these changes can't be brought in yet. Sort out the ones marked, then try again.");
  // All or nothing: u-1 and account 6999 were fine on their own, yet neither has been written.
  EXPECT_EQ(RoundTrip::rows(client), before);

  // Wrong books, books never sent, and a copy are refused before anything is looked at.
  auto stranger = t.changes("stranger.bexlorchanges", Json::array(), {balanced("u-9")}, "ffff");
  const std::string wrong_books =
      "These changes are for Maple & Co. Ltd's books, from a copy sent from another company or computer. They can "
      "only go into the books they were sent from.";
  EXPECT_EQ(client.error("preview_accountant_changes", {{"path", stranger.string()}}), wrong_books);
  // Without an id, the books count as never sent. The file on path still holds the earlier id, and
  // the answer is now about the wrong books instead of the problems inside, so the id is checked
  // first.
  RoundTrip::exec(client, "UPDATE company_info SET books_id = NULL");
  EXPECT_EQ(client.error("apply_accountant_changes", {{"path", path.string()}}), wrong_books);
  EXPECT_EQ(t.accountant.error("preview_accountant_changes", {{"path", path.string()}}),
            "Bringing in an accountant's changes isn't available in an accountant's copy.");
}

TEST(BringingInChanges, EntriesGoInOnceByUidAsManualEntriesOfTheClient) {
  RoundTrip t;
  auto& client = t.client;
  // The second u-1 repeats the first and is skipped, so two entries are posted. The first memo has
  // blanks around it to show the trimming.
  auto path = t.changes("good.bexlorchanges", {account("6999", "Adjustments", "expense")},
                        {balanced("u-1", "2026-03-01", "6999", "  Accrual  "), balanced("u-1"),
                         balanced("u-2", "2026-03-02", "6100", "Rent")});
  EXPECT_EQ(client.ok("apply_accountant_changes", {{"path", path.string()}}), 2);
  auto imported = RoundTrip::text(client,
                                  "SELECT group_concat(uid || ' ' || journal_entry_id || ' ' || from_name, ',') "
                                  "FROM accountant_imports");
  // Ids 3 and 4 follow the two entries the client began with. The sender's label is stored with
  // each uid, and the history groups by it.
  EXPECT_EQ(imported, "u-1 3 Ada ( Lovelace CPA ),u-2 4 Ada ( Lovelace CPA )");
  auto posted = client.ok("get_journal_entry", {{"id", 3}});
  // A brought-in entry is an ordinary manual one, with no source id, so the client can void it
  // like any other.
  EXPECT_EQ(posted["source"], "manual");
  EXPECT_EQ(posted["memo"], "Accrual");
  EXPECT_EQ(posted["lines"][0]["accountNumber"], "6999");
  EXPECT_EQ(posted["lines"][0]["description"], "note");
  EXPECT_EQ(RoundTrip::text(client, "SELECT source_id IS NULL FROM journal_entries WHERE id = 3"), "1");

  // Again, and after the client voided one: everything is already in.
  client.ok("void_journal_entry", {{"id", 4}});
  auto preview = client.ok("preview_accountant_changes", {{"path", path.string()}});
  EXPECT_EQ(statuses(preview["accounts"]), std::vector<std::string>{"exists"});
  EXPECT_EQ(statuses(preview["entries"]), (std::vector<std::string>{"already", "already", "already"}));
  EXPECT_EQ(preview["newEntries"], 0);
  // Nothing new is no obstacle: applying is allowed, answers 0 and leaves the rows as they were.
  EXPECT_EQ(preview["canApply"], true);
  auto before = RoundTrip::rows(client);
  EXPECT_EQ(client.ok("apply_accountant_changes", {{"path", path.string()}}), 0);
  EXPECT_EQ(RoundTrip::rows(client), before);

  // A file of accounts only creates them and posts nothing.
  auto accounts_only = t.changes("accounts.bexlorchanges", {account("7100", "Bank charges", "expense")}, Json::array());
  EXPECT_EQ(client.ok("apply_accountant_changes", {{"path", accounts_only.string()}}), 0);
  // Called for its check alone: it records a failure if the account wasn't created.
  account_id(client, "7100");
}

TEST(BringingInChanges, ADatabaseErrorEndsTheCallAndLeavesTheBooksAsTheyWere) {
  RoundTrip t;
  auto& client = t.client;
  // Three entries with the failure on the second, so there is one to undo and one that must never
  // be reached.
  auto path =
      t.changes("three.bexlorchanges", Json::array(),
                {balanced("u-1", "2026-03-01", "6100", "First"), balanced("u-2", "2026-03-02", "6100", "Second"),
                 balanced("u-3", "2026-03-03", "6100", "Third")});
  auto before = RoundTrip::rows(client);
  // ROLLBACK ends the transaction itself, as SQLite does on some I/O and disk-full errors;
  // ABORT fails only the statement. Either way the call ends and nothing stays.
  for (const std::string action : {"ROLLBACK", "ABORT"}) {
    // Created through the host's connection, as a temporary trigger acts on no other. It fires on
    // the memo Second, when First has already gone in.
    RoundTrip::exec(client,
                    "CREATE TEMP TRIGGER fail_second BEFORE INSERT ON journal_entries WHEN NEW.memo = 'Second' "
                    "BEGIN SELECT RAISE(" +
                        action + ", 'disk I/O error'); END");
    // The preview hits the insert trigger too, so it really posts the entries and then takes them
    // back, instead of merely predicting the result.
    for (const char* command : {"preview_accountant_changes", "apply_accountant_changes"}) {
      EXPECT_EQ(client.error(command, {{"path", path.string()}}), "disk I/O error") << action << " " << command;
      EXPECT_EQ(RoundTrip::rows(client), before) << action << " " << command;
      // After ROLLBACK there is no transaction left to undo, while after ABORT one is still open
      // and has to be ended. Both must leave the connection free, or the next command would run
      // inside a stale transaction.
      EXPECT_TRUE(client.state.with_conn([](db::Connection& conn) -> Result<bool> { return !conn.in_transaction(); })
                      .value_or(false));
    }
    // Dropped inside the loop, so the second round can create a trigger of the same name and the
    // final apply runs without one.
    RoundTrip::exec(client, "DROP TRIGGER temp.fail_second");
  }
  // The same file goes in whole once the error is gone, so the failed calls left no uid behind
  // that would make an entry look already imported.
  EXPECT_EQ(client.ok("apply_accountant_changes", {{"path", path.string()}}), 3);
}

TEST(BringingInChanges, HistoryGroupsBySenderAndLocalDayNewestTenFirst) {
  RoundTrip t;
  auto& client = t.client;
  EXPECT_EQ(client.ok("accountant_import_history"), Json::array());
  // Stamps are UTC; 02:00 on March 2 is still March 1 in Newfoundland.
  std::string rows;
  // Day 1 gets the stamp 2026-03-02 02:00:00, which is local March 1, and so on to day 12, stamped
  // March 13. That makes twelve local days for Ada.
  for (int day = 1; day <= 12; ++day) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-03-%02d 02:00:00", day + 1);
    rows += std::string(rows.empty() ? "" : ",") + "('a-" + std::to_string(day) + "', 1, 'Ada', '" + stamp + "')";
  }
  // Noon UTC on March 12 is March 12 locally too. The extra row for Ada joins her group of that
  // day, and Bo's forms a group of its own.
  rows += ", ('a-x', 1, 'Ada', '2026-03-12 12:00:00'), ('b-1', 2, 'Bo', '2026-03-12 12:00:00')";
  RoundTrip::exec(client,
                  "INSERT INTO accountant_imports (uid, journal_entry_id, from_name, imported_at) VALUES " + rows);
  auto history = client.ok("accountant_import_history");
  // Twelve days for Ada and one for Bo make thirteen groups, of which the ten newest are kept.
  ASSERT_EQ(history.size(), 10u);
  // Two rows fall on this day: a-12, stamped March 13 in UTC, and a-x. Both name journal entry 1,
  // so the count is of uids and not of distinct entries.
  EXPECT_EQ(history[0], Json({{"from", "Ada"}, {"date", "2026-03-12"}, {"entries", 2}}));
  EXPECT_EQ(history[1], Json({{"from", "Bo"}, {"date", "2026-03-12"}, {"entries", 1}}));
  EXPECT_EQ(history[2], Json({{"from", "Ada"}, {"date", "2026-03-11"}, {"entries", 1}}));
  // After the two groups of March 12 there is room for eight more days, March 11 down to March 4;
  // Ada's first three days drop off.
  EXPECT_EQ(history[9], Json({{"from", "Ada"}, {"date", "2026-03-04"}, {"entries", 1}}));
}
