// Preview and import against real company files: the mends around contacts and open balances,
// refusals that leave the books as they were, and damaged exports.
#include <gtest/gtest.h>

#include <random>

#include "export_files.hpp"
#include "ledger/accounts.hpp"
#include "modules/modules.hpp"
#include "support/company_file.hpp"
#include "support/table_rows.hpp"
#include "wave/plan.hpp"

namespace {

using testing_support::failure;

// Adds to the company file fixture the steps a Wave import takes: write an export into the
// company's own directory, turn modules on, preview, import, and read an account balance back. The
// preview and import helpers record a failure but let the test go on with an empty value, so a
// test that expects a refusal calls wave::preview or wave::apply itself.
struct Books : testing_support::CompanyFile {
  // The default name means a second call in the same test writes to the same path; pass another
  // name to keep both exports.
  std::filesystem::path write_export(const std::vector<export_files::Row>& rows, const std::string& name = "w.zip") {
    auto path = dir.path() / name;
    export_files::write_zip(path, export_files::sample_entries(export_files::accounting_csv(rows)));
    return path;
  }
  // A failed ASSERT_TRUE returns from this helper only, so the test itself carries on with
  // whatever modules are on.
  void modules_on(const std::vector<std::string>& keys) { ASSERT_TRUE(modules::set_enabled(conn, keys)); }
  wave::Preview preview(const std::filesystem::path& path) {
    auto p = wave::preview(conn, path.string());
    EXPECT_TRUE(p) << failure(p);
    return p ? *p : wave::Preview{};
  }
  wave::ImportResult import(const wave::Plan& plan) {
    auto r = wave::apply(conn, plan);
    EXPECT_TRUE(r) << failure(r);
    return r ? *r : wave::ImportResult{};
  }
  // Debits minus credits in cents over the account's lines, so a liability reads as negative:
  // 126.00 owed gives -12600. An account without lines gives 0 through the coalesce. The number is
  // pasted into the SQL, so pass plain literals.
  std::int64_t balance(const std::string& number) {
    return count(
        "SELECT coalesce(sum(debit_cents - credit_cents), 0) FROM journal_lines l JOIN accounts a ON "
        "a.id = l.account_id WHERE a.number = '" +
        number + "'");
  }
};

TEST(WaveImport, BalancesFollowThePostedHistoryAndFindContactsByTheMergedName) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto path = books.write_export(export_files::sample_rows());
  auto preview = books.preview(path);
  // Bolt Co's only bill doesn't balance, so it is left out and owes nothing.
  ASSERT_EQ(preview.vendor_balances.size(), 1u);
  // Balances carry the spelling used on the transaction lines, not the one in the contact files.
  // The customer below shows the same: the file has "ÉLAN Ltée", the lines "élan ltée".
  EXPECT_EQ(preview.vendor_balances[0].name, "GRANITE HARDWARE");
  EXPECT_EQ(preview.vendor_balances[0].amount_cents, 12600);
  ASSERT_EQ(preview.customer_balances.size(), 1u);
  EXPECT_EQ(preview.customer_balances[0].name, "élan ltée");

  auto result = books.import(preview.plan);
  EXPECT_EQ(result.bills_created, 1);
  EXPECT_EQ(result.invoices_created, 1);
  EXPECT_EQ(books.count("SELECT count(*) FROM customers"), 1);
  // "élan ltée" on the lines went to the customer the file named "ÉLAN Ltée".
  EXPECT_EQ(books.count("SELECT count(*) FROM invoices i JOIN customers c ON c.id = i.customer_id WHERE c.name = "
                        "'ÉLAN Ltée' AND i.total_cents = 113000"),
            1);
  // Bolt Co is still created beside Granite Hardware: leaving out a transaction doesn't leave out
  // the contact it names.
  EXPECT_EQ(books.count("SELECT count(*) FROM vendors"), 2);
  // Payables agree with account 2000: the left-out bill is in neither.
  EXPECT_EQ(books.balance("2000"), -12600);
  EXPECT_EQ(books.count("SELECT coalesce(sum(total_cents), 0) FROM bills"), 12600);
}

TEST(WaveImport, ContactsOnlyAndModulesOffBringInWhatTheyMay) {
  Books books;
  // Purchases is left off on purpose, so the vendor side of the same sample must vanish from the
  // preview and leave a note in its place.
  books.modules_on({"sales_tax", "sales"});
  auto path = books.write_export(export_files::sample_rows());
  auto preview = books.preview(path);
  EXPECT_TRUE(preview.new_vendors.empty());
  EXPECT_TRUE(preview.vendor_balances.empty());
  EXPECT_NE(
      std::find(preview.notes.begin(), preview.notes.end(),
                "Turn on Purchases & Payables under Settings → Features to bring in vendors and unpaid bills too."),
      preview.notes.end());
  // Contacts only: the customer is still created, but no entry is posted and no invoice is made
  // from the open balance.
  preview.plan.include_transactions = false;
  auto result = books.import(preview.plan);
  EXPECT_EQ(result.entries_posted, 0);
  EXPECT_EQ(result.vendors_created, 0);
  EXPECT_EQ(result.customers_created, 1);
  EXPECT_EQ(result.invoices_created, 0);
  // The date comes from the export, not from what was posted, so it is filled in even here.
  EXPECT_EQ(result.first_date, "2024-01-05");
  // The contacts-only run must leave no import record and no entries, or the run below would not
  // count as the first with transactions.
  EXPECT_EQ(books.count("SELECT count(*) FROM wave_imports"), 0);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 0);

  // A later import with transactions is still the first one that has them.
  preview = books.preview(path);
  // The fresh preview replaced the plan edited above, so transactions are included again, and the
  // balance of the customer who now exists is still offered.
  EXPECT_EQ(preview.customer_balances.size(), 1u);
  result = books.import(preview.plan);
  // The sample holds eight transactions, and not all can be posted; Bolt Co's bill, for one,
  // doesn't balance.
  EXPECT_EQ(result.entries_posted, 6);
  EXPECT_EQ(result.invoices_created, 1);
}

TEST(WaveImport, PlanRowsThatNoLongerHoldAreRefusedAndNothingStays) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto path = books.write_export(export_files::sample_rows());
  auto plan = books.preview(path).plan;
  auto before = testing_support::all_rows(books.conn);
  // Applies one change to a copy of the good plan, checks that the whole database still equals the
  // snapshot, and returns the message. The snapshot is captured by reference, so when it is taken
  // again further down, later calls compare with the new one.
  auto refused = [&](auto change) {
    auto changed = plan;
    change(changed);
    auto r = wave::apply(books.conn, changed);
    EXPECT_EQ(testing_support::all_rows(books.conn), before);
    return failure(r);
  };
  // An account can disappear between preview and import, so an id in the plan is looked up again
  // when the plan is applied.
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts.back().existing_id = 99999; }),
            "The account chosen for " + plan.accounts.back().wave_name + " no longer exists.");
  // With neither a matched account nor a type, nothing says what kind of account to create, and
  // the message names the Wave account concerned.
  EXPECT_EQ(refused([](wave::Plan& p) {
              p.accounts[1].existing_id.reset();
              p.accounts[1].account_type = "";
            }),
            "Choose an account type for Chequing.");
  // The last row is Office Supplies. Without it the lines on that account have nowhere to go,
  // which must stop the import rather than drop them.
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts.pop_back(); }), "Choose where Office Supplies goes.");
  // 2000 is already in the company's chart, as the payables account read in the first test.
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts[1].new_number = "2000"; }),
            "Chequing: Account number 2000 is already in use.");
  // The plan carries only the path, and the export is read again on import, so a file that has
  // gone since the preview is noticed here. The first 30 characters are the fixed prefix; the
  // reason after it can vary.
  EXPECT_EQ(refused([&](wave::Plan& p) { p.path = (books.dir.path() / "gone.zip").string(); }).substr(0, 30),
            "Couldn't read the Wave export:");
  // A copy_id in company_info is what marks these books as an accountant's copy.
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO company_info (id, name, copy_id, copy_made_at, copy_base_entry_id, "
                         "copy_base_account_id) VALUES (1, 'Northwind', 'c0ffee', '2025-01-01', 0, 100)"));
  // The insert above changed the rows, so the old snapshot would make the next comparison fail.
  before = testing_support::all_rows(books.conn);
  const std::string copy = "Importing from Wave isn't available in an accountant's copy.";
  EXPECT_EQ(failure(wave::preview(books.conn, path.string())), copy);
  // The plan is left unchanged, so the refusal can only come from the books being a copy.
  EXPECT_EQ(refused([](wave::Plan&) {}), copy);
}

TEST(WaveImport, NewAccountsShareNoNumberAndBlankNamesTakeTheWaveName) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto plan = books.preview(books.write_export(export_files::sample_rows())).plan;
  for (auto& row : plan.accounts)
    if (row.wave_name == "Meals" || row.wave_name == "Chequing") {
      // Clearing the match makes the import create an account for this row. Number and name are
      // spaces rather than empty strings, so they count as blank only if they are trimmed first.
      row.existing_id.reset();
      row.account_type = "expense";
      row.new_number = " ";
      row.new_name = "  ";
    }
  books.import(plan);
  // Two distinct numbers prove both rules at once: a row that kept its blank name would not be
  // found by name, and a shared number would be counted once.
  EXPECT_EQ(books.count("SELECT count(DISTINCT number) FROM accounts WHERE name IN ('Meals', 'Chequing') AND type = "
                        "'expense'"),
            2);
}

TEST(WaveImport, ADatabaseFailureOnACustomerEndsTheImportWithoutASecondTry) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto plan = books.preview(books.write_export(export_files::sample_rows())).plan;
  // A TEMP trigger belongs to this connection and not to the company file. It fires because the
  // import writes through the same connection.
  ASSERT_TRUE(
      books.conn.execute("CREATE TEMP TRIGGER no_customers BEFORE INSERT ON customers BEGIN SELECT "
                         "RAISE(ABORT, 'customers are read-only'); END"));
  auto before = testing_support::all_rows(books.conn);
  auto r = wave::apply(books.conn, plan);
  // The text is the trigger's own, so the database error reaches the caller unchanged.
  EXPECT_EQ(failure(r), "customers are read-only");
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
  // The failed import must also close its transaction, or the connection would be stuck in it for
  // later work.
  EXPECT_FALSE(books.conn.in_transaction());
}

// Damaged exports: every mutation reads to an export or a message; none crashes.
TEST(WaveImport, MutatedAndTruncatedExportsGiveAResultOrAMessage) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  const std::string good = export_files::accounting_csv(export_files::sample_rows());
  // The seed is fixed and mt19937 gives the same sequence everywhere, so a round that fails can be
  // repeated. Plain remainders are used because the results of the standard distributions differ
  // between libraries.
  std::mt19937 random(36);
  // Characters that matter to CSV and to amounts: separators, quotes, line ends, signs and digits.
  // The last three bytes are é in UTF-8 and 0xFF, which is never valid in UTF-8.
  const std::string alphabet = ",\"\r\n;-$()0123456789.aZ \xC3\xA9\xFF";
  int answered = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = alphabet[random() % alphabet.size()]; break;
        // erase stops at the end of the string, so a count reaching past it is harmless.
        case 1: bytes.erase(at, 1 + random() % 20); break;
        default: bytes.insert(at, 1, alphabet[random() % alphabet.size()]);
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (bytes.empty()) bytes = ",";
    }
    // Every fifth round also loses its tail, possibly down to nothing.
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    // Two rounds in three write a zip and the third a plain CSV. The few names are reused, so each
    // round overwrites an older file.
    auto path = books.dir.path() / ("m" + std::to_string(round % 2) + (round % 3 ? ".zip" : ".csv"));
    if (round % 3)
      export_files::write_zip(path, {{"accounting.csv", bytes}, {"vendors.csv", bytes.substr(0, bytes.size() / 3)}});
    else
      export_files::write(path, bytes);
    if (round % 7 == 0) {  // a damaged archive, not only damaged text
      std::string zipped = export_files::read_all(path);
      // Keeps 0 to 99 percent: 1000 bytes and a draw of 37 leave 370. In rounds 0 and 21, among
      // others, the file is a plain CSV and is cut the same way.
      zipped.resize(zipped.size() * (random() % 100) / 100);
      export_files::write(path, zipped);
    }
    auto preview = wave::preview(books.conn, path.string());
    if (!preview) {
      EXPECT_FALSE(preview.error().message().empty());
      continue;
    }
    // A row with no match and no type would be refused at once; giving it a type lets the damaged
    // data get further into the import.
    for (auto& row : preview->plan.accounts)
      if (!row.existing_id && row.account_type.empty()) row.account_type = "expense";
    // The rounds share one company, so each import runs on top of whatever earlier ones posted.
    auto result = wave::apply(books.conn, preview->plan);
    if (!result) {
      EXPECT_FALSE(result.error().message().empty());
    }
    ++answered;
  }
  // Guards the test itself: if every round failed at the preview, the import would never have been
  // tried.
  EXPECT_GT(answered, 0);
}

}  // namespace

namespace {

using export_files::Row;

// Lines with the same id form one transaction, all on one date. The arguments put the account
// before the contacts, unlike the columns of Row, so add new ones with care.
Row line(std::string id, std::string debit, std::string credit, std::string group, std::string type,
         std::string account, std::string customer = "", std::string vendor = "", std::string account_id = "") {
  return {id, "2024-05-01", "Entry " + id, "", debit, credit, customer, vendor, group, type, account, account_id};
}

TEST(WaveImport, CreditsFromVendorsAreBillsAndCreditsOfCustomersAreOnlyNoted) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  const std::string ap = "System Payable Bill", ar = "System Receivable Invoice";
  // Each pair is one balanced transaction. A leaves 500.00 owed to a vendor and B a 500.00 credit
  // from one; D leaves 200.00 due from Dana, while C and E leave Carl and Able Co in credit by
  // 100.00 and 0.50.
  auto path = books.write_export({
      line("A", "", "500.00", "Liability", ap, "Accounts Payable", "", "Vendor A"),
      line("A", "500.00", "", "Expense", "Operating Expense", "Rent"),
      line("B", "500.00", "", "Liability", ap, "Accounts Payable", "", "Vendor B"),
      line("B", "", "500.00", "Expense", "Operating Expense", "Rent"),
      line("C", "", "100.00", "Asset", ar, "Accounts Receivable", "Carl"),
      line("C", "100.00", "", "Income", "Income", "Sales"),
      line("D", "200.00", "", "Asset", ar, "Accounts Receivable", "Dana"),
      line("D", "", "200.00", "Income", "Income", "Sales"),
      line("E", "", "0.50", "Asset", ar, "Accounts Receivable", "Able Co"),
      line("E", "0.50", "", "Income", "Income", "Sales"),
  });
  auto preview = books.preview(path);
  // Customers in credit stay in the list of balances, although no invoice will come from them.
  // Able Co is last in the export but first here.
  ASSERT_EQ(preview.customer_balances.size(), 3u);
  EXPECT_EQ(preview.customer_balances[0].name, "Able Co");
  const std::string note =
      "Able Co has a credit of $0.50 in Wave. Credits aren't brought in as invoices; record it "
      "as a payment received from them.";
  EXPECT_EQ(std::count(preview.notes.begin(), preview.notes.end(), note), 1);
  EXPECT_EQ(std::count_if(preview.notes.begin(), preview.notes.end(),
                          [](const std::string& n) { return n.find("has a credit of") != std::string::npos; }),
            1);

  auto result = books.import(preview.plan);
  // A becomes an ordinary bill and B a bill marked as a credit. On the customer side only Dana's
  // 200.00 becomes an invoice.
  EXPECT_EQ(result.bills_created, 2);
  EXPECT_EQ(result.invoices_created, 1);
  EXPECT_EQ(books.count("SELECT count(*) FROM bills WHERE is_credit = 1"), 1);
  // The vendor amounts cancel, so only the invoice's correcting lines are posted.
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id WHERE "
                        "e.source = 'wave_opening'"),
            2);
  // Receivables stay at what the history says, -100.00 + 200.00 - 0.50 = 99.50. Dana's invoice
  // must not count her 200.00 a second time.
  EXPECT_EQ(books.balance("1100"), 9950);
  EXPECT_EQ(books.balance("3900"), 0);
}

TEST(WaveImport, ProposalsFollowTheChartAndTheirOwnRules) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  // The double space and small b differ from the export's "Visa Business" on purpose: the match
  // must ignore both.
  ASSERT_TRUE(ledger::create_account(books.conn, {"2450", "Visa  business", "liability", std::nullopt}));
  auto path = books.write_export({
      line("A", "10.00", "", "Asset", "Cash and Bank", "Visa Business"),
      line("A", "", "10.00", "", "", "Mystery", "", "", "77"),
      line("B", "10.00", "", "Asset", "Cash and Bank", "Amex Gold"),
      line("B", "", "10.00", "Income", "Income", "Consulting", "", "", "4000"),
      line("C", "10.00", "", "Liabilities", "System Payable Bill", "Accounts Payable"),
      line("C", "", "10.00", "Expense", "Cost of Goods Sold", "Materials"),
      line("D", "10.00", "", "Asset", "Cash and Bank", "MasterCard", "", "", "ABCDEFGHIJK"),
      line("D", "", "10.00", "Equity", "Retained Earnings: Profit", "Profit"),
  });
  auto preview = books.preview(path);
  std::map<std::string, wave::AccountMap> rows;
  // Looking up a name that isn't there makes an empty row, and Mystery's expectations would pass
  // on one. The check of the order below proves that each row really exists.
  for (const auto& row : preview.plan.accounts) rows[row.wave_name] = row;
  EXPECT_EQ(rows["Visa Business"].existing_id, books.account("2450"));
  // Wave lists the card under Asset, but a name that looks like a card is proposed as a liability.
  EXPECT_EQ(rows["Amex Gold"].account_type, "liability");
  EXPECT_EQ(rows["Amex Gold"].new_number, "2410");
  EXPECT_EQ(rows["MasterCard"].new_number, "2420");  // an id of 11 bytes isn't used
  // Without a group from Wave there is no type to propose, and then no number either, although
  // Wave's id is 77.
  EXPECT_EQ(rows["Mystery"].account_type, "");
  EXPECT_EQ(rows["Mystery"].new_number, "");
  // Wave's id 4000 is not taken over, yet the proposal still begins with the 4 of that range.
  EXPECT_NE(rows["Consulting"].new_number, "4000");
  EXPECT_TRUE(rows["Consulting"].new_number.starts_with("4"));
  EXPECT_EQ(rows["Accounts Payable"].existing_id, books.account("2000"));  // by its name, not as payables
  EXPECT_EQ(rows["Accounts Payable"].account_type, "liability");
  EXPECT_EQ(rows["Materials"].account_type, "cost_of_sales");
  EXPECT_EQ(rows["Profit"].existing_id, books.account("3100"));

  std::vector<std::string> order;
  for (const auto& row : preview.plan.accounts) order.push_back(row.wave_name);
  // Rows follow Wave's group, not the proposed type: Amex Gold is proposed as a liability but
  // stands among the assets, ahead of Accounts Payable. The three cards are in order of name, and
  // Mystery, with no group, comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"Amex Gold", "MasterCard", "Visa Business", "Accounts Payable", "Profit",
                                             "Consulting", "Materials", "Mystery"}));
  auto card_notes = std::count_if(preview.notes.begin(), preview.notes.end(), [](const std::string& n) {
    return n.find("looks like a credit card") != std::string::npos;
  });
  EXPECT_EQ(card_notes, 2);  // Amex Gold and MasterCard, not the matched Visa
  EXPECT_NE(std::find(preview.notes.begin(), preview.notes.end(),
                      "Wave's account group for Mystery (\"\") wasn't recognized; choose its type."),
            preview.notes.end());
}

}  // namespace
