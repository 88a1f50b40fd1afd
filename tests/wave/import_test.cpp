// Preview and import against real company files: the mends around contacts and open balances,
// refusals that leave the books as they were, and damaged exports.
#include <gtest/gtest.h>

#include <random>

#include "export_files.hpp"
#include "modules/modules.hpp"
#include "support/company_file.hpp"
#include "support/table_rows.hpp"
#include "wave/plan.hpp"

namespace {

using testing_support::failure;

struct Books : testing_support::CompanyFile {
  std::filesystem::path write_export(const std::vector<export_files::Row>& rows, const std::string& name = "w.zip") {
    auto path = dir.path() / name;
    export_files::write_zip(path, export_files::sample_entries(export_files::accounting_csv(rows)));
    return path;
  }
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
  EXPECT_EQ(books.count("SELECT count(*) FROM vendors"), 2);
  // Payables agree with account 2000: the left-out bill is in neither.
  EXPECT_EQ(books.balance("2000"), -12600);
  EXPECT_EQ(books.count("SELECT coalesce(sum(total_cents), 0) FROM bills"), 12600);
}

TEST(WaveImport, ContactsOnlyAndModulesOffBringInWhatTheyMay) {
  Books books;
  books.modules_on({"sales_tax", "sales"});
  auto path = books.write_export(export_files::sample_rows());
  auto preview = books.preview(path);
  EXPECT_TRUE(preview.new_vendors.empty());
  EXPECT_TRUE(preview.vendor_balances.empty());
  EXPECT_NE(
      std::find(preview.notes.begin(), preview.notes.end(),
                "Turn on Purchases & Payables under Settings → Features to bring in vendors and unpaid bills too."),
      preview.notes.end());
  preview.plan.include_transactions = false;
  auto result = books.import(preview.plan);
  EXPECT_EQ(result.entries_posted, 0);
  EXPECT_EQ(result.vendors_created, 0);
  EXPECT_EQ(result.customers_created, 1);
  EXPECT_EQ(result.invoices_created, 0);
  EXPECT_EQ(result.first_date, "2024-01-05");
  EXPECT_EQ(books.count("SELECT count(*) FROM wave_imports"), 0);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 0);

  // A later import with transactions is still the first one that has them.
  preview = books.preview(path);
  EXPECT_EQ(preview.customer_balances.size(), 1u);
  result = books.import(preview.plan);
  EXPECT_EQ(result.entries_posted, 6);
  EXPECT_EQ(result.invoices_created, 1);
}

TEST(WaveImport, PlanRowsThatNoLongerHoldAreRefusedAndNothingStays) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto path = books.write_export(export_files::sample_rows());
  auto plan = books.preview(path).plan;
  auto before = testing_support::all_rows(books.conn);
  auto refused = [&](auto change) {
    auto changed = plan;
    change(changed);
    auto r = wave::apply(books.conn, changed);
    EXPECT_EQ(testing_support::all_rows(books.conn), before);
    return failure(r);
  };
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts.back().existing_id = 99999; }),
            "The account chosen for " + plan.accounts.back().wave_name + " no longer exists.");
  EXPECT_EQ(refused([](wave::Plan& p) {
              p.accounts[1].existing_id.reset();
              p.accounts[1].account_type = "";
            }),
            "Choose an account type for Chequing.");
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts.pop_back(); }), "Choose where Office Supplies goes.");
  EXPECT_EQ(refused([](wave::Plan& p) { p.accounts[1].new_number = "2000"; }),
            "Chequing: Account number 2000 is already in use.");
  EXPECT_EQ(refused([&](wave::Plan& p) { p.path = (books.dir.path() / "gone.zip").string(); }).substr(0, 30),
            "Couldn't read the Wave export:");
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO company_info (id, name, copy_id, copy_made_at, copy_base_entry_id, "
                         "copy_base_account_id) VALUES (1, 'Northwind', 'c0ffee', '2025-01-01', 0, 100)"));
  before = testing_support::all_rows(books.conn);
  const std::string copy = "Importing from Wave isn't available in an accountant's copy.";
  EXPECT_EQ(failure(wave::preview(books.conn, path.string())), copy);
  EXPECT_EQ(refused([](wave::Plan&) {}), copy);
}

TEST(WaveImport, NewAccountsShareNoNumberAndBlankNamesTakeTheWaveName) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto plan = books.preview(books.write_export(export_files::sample_rows())).plan;
  for (auto& row : plan.accounts)
    if (row.wave_name == "Meals" || row.wave_name == "Chequing") {
      row.existing_id.reset();
      row.account_type = "expense";
      row.new_number = " ";
      row.new_name = "  ";
    }
  books.import(plan);
  EXPECT_EQ(books.count("SELECT count(DISTINCT number) FROM accounts WHERE name IN ('Meals', 'Chequing') AND type = "
                        "'expense'"),
            2);
}

TEST(WaveImport, ADatabaseFailureOnACustomerEndsTheImportWithoutASecondTry) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  auto plan = books.preview(books.write_export(export_files::sample_rows())).plan;
  ASSERT_TRUE(
      books.conn.execute("CREATE TEMP TRIGGER no_customers BEFORE INSERT ON customers BEGIN SELECT "
                         "RAISE(ABORT, 'customers are read-only'); END"));
  auto before = testing_support::all_rows(books.conn);
  auto r = wave::apply(books.conn, plan);
  EXPECT_EQ(failure(r), "customers are read-only");
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
  EXPECT_FALSE(books.conn.in_transaction());
}

// Damaged exports: every mutation reads to an export or a message; none crashes.
TEST(WaveImport, MutatedAndTruncatedExportsGiveAResultOrAMessage) {
  Books books;
  books.modules_on({"sales_tax", "purchases", "sales"});
  const std::string good = export_files::accounting_csv(export_files::sample_rows());
  std::mt19937 random(36);
  const std::string alphabet = ",\"\r\n;-$()0123456789.aZ \xC3\xA9\xFF";
  int answered = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = alphabet[random() % alphabet.size()]; break;
        case 1: bytes.erase(at, 1 + random() % 20); break;
        default: bytes.insert(at, 1, alphabet[random() % alphabet.size()]);
      }
      if (bytes.empty()) bytes = ",";
    }
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    auto path = books.dir.path() / ("m" + std::to_string(round % 2) + (round % 3 ? ".zip" : ".csv"));
    if (round % 3)
      export_files::write_zip(path, {{"accounting.csv", bytes}, {"vendors.csv", bytes.substr(0, bytes.size() / 3)}});
    else
      export_files::write(path, bytes);
    if (round % 7 == 0) {  // a damaged archive, not only damaged text
      std::string zipped = export_files::read_all(path);
      zipped.resize(zipped.size() * (random() % 100) / 100);
      export_files::write(path, zipped);
    }
    auto preview = wave::preview(books.conn, path.string());
    if (!preview) {
      EXPECT_FALSE(preview.error().message().empty());
      continue;
    }
    for (auto& row : preview->plan.accounts)
      if (!row.existing_id && row.account_type.empty()) row.account_type = "expense";
    auto result = wave::apply(books.conn, preview->plan);
    if (!result) {
      EXPECT_FALSE(result.error().message().empty());
    }
    ++answered;
  }
  EXPECT_GT(answered, 0);
}

}  // namespace
