// Reading Wave exports: the zip and the loose files, the columns, the rows and the contacts.
#include <gtest/gtest.h>

#include "export_files.hpp"
#include "support/company_file.hpp"
#include "support/temp_dir.hpp"
#include "wave/export.hpp"

namespace {

using export_files::Row;
using testing_support::failure;

// Writes exports into a temporary directory and returns their paths. Names may hold a folder, such
// as loose/vendors.csv, which is how a test puts companion files beside the accounting file or
// keeps them away from it.
struct Folder {
  testing_support::TempDir dir;
  std::filesystem::path zip(const export_files::Entries& entries, const std::string& name = "export.zip") {
    auto path = dir.path() / name;
    export_files::write_zip(path, entries);
    return path;
  }
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    auto path = dir.path() / name;
    export_files::write(path, bytes);
    return path;
  }
};

// For exports that should be refused: reads the file and gives back only the error text.
std::string message(const std::filesystem::path& path) { return failure(wave::read_export(path)); }

// The one description of the sample export, so that each way of packing it is held to the same
// result. The ASSERTs on sizes protect the indexing after them, but they leave only this function,
// not the calling test.
void expect_sample(const wave::Export& e) {
  ASSERT_EQ(e.transactions.size(), 8u);
  const auto& first = e.transactions[0];
  EXPECT_EQ(first.id, "T1");
  EXPECT_EQ(first.date, "2024-01-05");
  // The comma and the quote marks survive only if the CSV quoting is undone properly.
  EXPECT_EQ(first.description, "Owner's investment, \"seed\" money first");
  ASSERT_EQ(first.lines.size(), 2u);
  EXPECT_EQ(first.lines[0].account_name, "Chequing");
  EXPECT_EQ(first.lines[0].account_id, "1001");
  // Amounts are whole cents: 5,000.00 is 500000.
  EXPECT_EQ(first.lines[0].debit_cents, 500000);
  EXPECT_EQ(first.lines[1].credit_cents, 500000);
  // A line keeps its own spelling of the customer, unlike the customers file checked below. The
  // reader doesn't join the two.
  EXPECT_EQ(e.transactions[1].lines[0].customer, "élan ltée");
  ASSERT_EQ(e.vendors.size(), 1u);
  EXPECT_EQ(e.vendors[0].name, "Granite Hardware");
  EXPECT_EQ(e.vendors[0].contact_name, "Gail Stone");
  EXPECT_EQ(e.vendors[0].phone, "902-555-0101");  // the mobile, with no phone
  EXPECT_EQ(e.vendors[0].account_number, "G-77");
  // A missing address line is nullopt, not an empty string.
  EXPECT_EQ(e.vendors[0].address_line2, std::nullopt);
  ASSERT_EQ(e.customers.size(), 1u);
  EXPECT_EQ(e.customers[0].name, "ÉLAN Ltée");
  EXPECT_TRUE(e.notes.empty());
}

TEST(WaveReader, TheZipAndTheLooseFilesGiveTheSameExport) {
  Folder f;
  const std::string accounting = export_files::accounting_csv(export_files::sample_rows());
  auto zipped = wave::read_export(f.zip(export_files::sample_entries(accounting)));
  ASSERT_TRUE(zipped) << failure(zipped);
  expect_sample(*zipped);

  f.file("loose/vendors.csv", export_files::vendors_csv());
  f.file("loose/customers.csv", export_files::customers_csv());
  // Given a loose accounting file, the reader looks for the companions in the same folder, so they
  // must be written first. The extension in capitals is accepted too.
  auto loose = wave::read_export(f.file("loose/accounting.CSV", accounting));
  ASSERT_TRUE(loose) << failure(loose);
  expect_sample(*loose);

  // Without companions beside it: no contacts and no message.
  auto alone = wave::read_export(f.file("alone/accounting.csv", accounting));
  ASSERT_TRUE(alone) << failure(alone);
  EXPECT_TRUE(alone->vendors.empty());
  EXPECT_TRUE(alone->customers.empty());
}

TEST(WaveReader, EntriesAreFoundByBaseNameInAnyFolderAndCaseTheLaterWinning) {
  Folder f;
  const std::string good = export_files::accounting_csv(export_files::sample_rows());
  // A decoy with a single transaction: if the first accounting.csv in the zip won, the count of
  // eight would fail.
  const std::string older = export_files::accounting_csv(
      {{"X", "2020-01-01", "Old", "", "1", "", "", "", "Asset", "Cash and Bank", "Old", ""}});
  // A BOM, CRLF line ends, a nested folder and a CP437 folder name ("Données" with é as 0x82).
  auto path = f.zip({{"readme.txt", "not read"},
                     {"first/accounting.csv", older},
                     {"Donn\x82"
                      "es/Wave Export/Accounting.CSV",
                      "\xEF\xBB\xBF" + export_files::accounting_csv(export_files::sample_rows(), "\r\n")},
                     {"Vendors.csv", export_files::vendors_csv()},
                     {"x/customers.csv", export_files::customers_csv()}},
                    "Export.ZIP");
  auto read = wave::read_export(path);
  ASSERT_TRUE(read) << failure(read);
  expect_sample(*read);

  // An entry that isn't in the zip stays unset, which callers can tell from a contact file that is
  // there but empty.
  auto files = wave::read_files(f.zip({{"accounting.csv", good}}));
  ASSERT_TRUE(files) << failure(files);
  EXPECT_FALSE(files->vendors);
}

TEST(WaveReader, FilesThatArentAnExportGiveTheirMessages) {
  Folder f;
  EXPECT_EQ(
      message(f.file("export.txt", "x")),
      "Choose the .zip that Wave's \"Export all transactions as CSV\" downloads, or the accounting.csv inside it.");
  // This path was never created, yet the message is the same as for a wrong kind of file: the
  // extension is judged before the disk is touched.
  EXPECT_EQ(
      message(f.dir.path() / "nothing"),
      "Choose the .zip that Wave's \"Export all transactions as CSV\" downloads, or the accounting.csv inside it.");
  // Here the extension is fine, so opening the file is what fails. Only the prefix is compared,
  // because the reason after it comes from lower down.
  EXPECT_TRUE(message(f.dir.path() / "missing.csv").starts_with("Couldn't read the Wave export: "));
  EXPECT_TRUE(message(f.file("broken.zip", "PK not really")).starts_with("Couldn't read the Wave export: "));
  EXPECT_EQ(message(f.zip({{"vendors.csv", export_files::vendors_csv()}})),
            "That zip doesn't have Wave's accounting.csv in it. In Wave, use Settings → Data Export → Export all "
            "transactions as CSV.");
  EXPECT_EQ(message(f.file("a.csv", "Transaction ID,Account Name,Debit Amount,Credit Amount\nT,A,1,\n")),
            "That doesn't look like Wave's accounting.csv: it needs Transaction ID, Account Name, and Debit and Credit "
            "columns.");
  // The header alone is recognized as an export, so the complaint is about the missing rows and
  // not about the columns.
  EXPECT_EQ(message(f.file("b.csv", export_files::accounting_header)),
            "No transactions were found in the Wave export.");
  // The parser's own reason follows the common prefix.
  EXPECT_EQ(message(f.file("c.csv", export_files::accounting_header + "T1,\"open")),
            "Couldn't read the Wave export: a quoted field is not closed");
}

TEST(WaveReader, AnEntryInflatingPastTheLimitIsRefused) {
  Folder f;
  // One byte over is the smallest size that must be refused.
  std::string huge(wave::max_entry_bytes + 1, ' ');
  auto path = f.zip({{"accounting.csv", huge}});
  // clear alone keeps the memory; shrink_to_fit asks for it to be given back before the reader
  // unpacks its own copy.
  huge.clear();
  huge.shrink_to_fit();
  EXPECT_EQ(message(path), "Couldn't read the Wave export: a file in it is larger than 256 MiB when unpacked");
}

TEST(WaveReader, RowsBecomeLinesOfTransactionsInDateOrder) {
  Folder f;
  // The byte order mark and the run of spaces in the first column's name must not keep it from
  // being found.
  const std::string header =
      "\xEF\xBB\xBFTransaction   ID,Transaction Date,Account Name,Debit Amount,Credit Amount,Customer Name,Notes\n";
  // A has two rows, with both amounts filled in on the first. B has a negative debit and C no
  // amounts at all. The last three rows lack an id, an account name and a readable amount in turn,
  // and none of them becomes a line.
  auto read = wave::read_export(f.file("accounting.csv", header + "A,2024-03-01 09:00,Cash,10.00,4.00,Ann,memo a\n"
                                                                  "B,2024-01-15,Cash,-5.00,,,\n"
                                                                  "A,2024-09-09,Sales,,6.00,,ignored\n"
                                                                  "C,2024-01-15,Cash,,,,\n"
                                                                  ",2024-01-01,Cash,1,,,\n"
                                                                  "D,2024-01-01,  ,1,,,\n"
                                                                  "E,2024-01-01,Cash,ten,,,\n"));
  ASSERT_TRUE(read) << failure(read);
  ASSERT_EQ(read->transactions.size(), 3u);
  // B and C share a date and keep the order of the file, while A, first in the file, moves behind
  // them because it is dated in March.
  EXPECT_EQ(read->transactions[0].id, "B");
  // A debit of -5.00 is turned into a credit of 5.00, so amounts stay positive.
  EXPECT_EQ(read->transactions[0].lines[0].credit_cents, 500);
  // A row without amounts is kept here; check() is what sets such lines aside later.
  EXPECT_EQ(read->transactions[1].id, "C");
  EXPECT_EQ(read->transactions[1].lines[0].debit_cents + read->transactions[1].lines[0].credit_cents, 0);
  const auto& a = read->transactions[2];
  // The date and description come from the transaction's first row, with the time cut off. The
  // 2024-09-09 and "ignored" of its second row change nothing.
  EXPECT_EQ(a.date, "2024-03-01");
  EXPECT_EQ(a.description, "memo a");
  ASSERT_EQ(a.lines.size(), 2u);
  // Both sides on one row are netted: 10.00 - 4.00 = 6.00 debit.
  EXPECT_EQ(a.lines[0].debit_cents, 600);
  EXPECT_EQ(a.lines[0].credit_cents, 0);
  EXPECT_EQ(a.lines[0].customer, "Ann");  // found by prefix
  // Only the amount "ten" is counted. The rows without an id or an account are dropped without a
  // note.
  EXPECT_EQ(read->notes, std::vector<std::string>{"1 line(s) had amounts that couldn't be read and were left out."});

  auto both = wave::Table::parse("Customer Name,Customer\nx,y\n");
  ASSERT_TRUE(both);
  // "customer" is also the start of the first column's name, but an exact match wins over a
  // prefix.
  EXPECT_EQ(both->column({"customer"}), 1u);
  EXPECT_EQ(both->column({"missing"}), std::nullopt);
}

TEST(WaveReader, TheCheckGivesTheLinesWithAmountsOrTheReason) {
  // Builds a transaction from pairs of debit and credit cents; only the amounts matter to these
  // cases.
  auto t = [](std::vector<std::pair<std::int64_t, std::int64_t>> amounts) {
    wave::Transaction out{"T", "2024-01-01", "", {}};
    for (auto [d, c] : amounts) out.lines.push_back({.account_name = "A", .debit_cents = d, .credit_cents = c});
    return out;
  };
  struct Case {
    wave::Transaction transaction;
    // Whether the date is good is told to check() by its caller: the first case has a readable
    // date and still gets the date reason.
    bool date_valid;
    std::string reason;
  };
  // The third case is a lone 5.00 credit. It is reported as having no amounts rather than as
  // unbalanced, so the lines are counted before the totals are compared.
  const std::vector<Case> cases = {
      {t({{100, 0}, {0, 100}}), false, "its date couldn't be read"},
      {t({{0, 0}}), true, "it has no amounts"},
      {t({{0, 500}}), true, "it has no amounts"},
      {t({{1000, 0}, {0, 900}}), true, "its debits and credits don't match"},
  };
  for (const auto& c : cases) {
    // The result has two layers: the outer one fails on a real error, such as an overflow, and the
    // inner one holds either the usable lines or the reason to leave the transaction out.
    auto checked = c.transaction.check(c.date_valid);
    ASSERT_TRUE(checked);
    ASSERT_FALSE(*checked);
    EXPECT_EQ(checked->error(), c.reason);
  }
  // The line with zero on both sides is dropped, leaving two of the three.
  auto good = t({{0, 0}, {100, 0}, {0, 100}}).check(true);
  ASSERT_TRUE(good && *good);
  EXPECT_EQ((*good)->size(), 2u);
  // Two debits of INT64_MAX can't be added in 64 bits. That fails the outer layer instead of
  // giving a reason to skip.
  auto huge = t({{INT64_MAX, 0}, {INT64_MAX, 0}, {0, 2}}).check(true);
  EXPECT_EQ(failure(huge), "Amounts are too large.");
}

TEST(WaveReader, ContactsMergeByUnicodeCaseAndThePredicatesTakeSingularGroups) {
  std::vector<wave::Contact> file = {{.name = "Granite Hardware"}, {.name = "ÉLAN Ltée"}};
  // Contacts from the file come first and keep their spelling. Names from the lines are added only
  // when no contact matches them regardless of case, accents included; blanks are skipped, and
  // "bolt co" falls to the earlier "Bolt Co".
  auto merged = wave::all_contacts(file, {"GRANITE HARDWARE", "", "Bolt Co", "élan ltée", "bolt co"});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[2].name, "Bolt Co");

  // A contact file without the name column gives no contacts and is not an error.
  auto none = wave::contacts("first,last\nA,B\n", "vendor_name");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // Either the type or the account name is enough, and spaces and case don't matter, but the group
  // has to be the singular "Liability". With "Liabilities" even two matching fields don't help.
  EXPECT_TRUE(wave::is_payable("Liability", "System Payable Bill", "AP"));
  EXPECT_TRUE(wave::is_payable(" liability ", "", "Accounts  Payable"));
  EXPECT_FALSE(wave::is_payable("Liabilities", "System Payable Bill", "Accounts Payable"));
  EXPECT_TRUE(wave::is_receivable("Asset", "System Receivable Invoice", "AR"));
  EXPECT_FALSE(wave::is_receivable("Assets", "", "Accounts Receivable"));
  EXPECT_TRUE(wave::is_sales_tax("Liability", "Sales Tax on Sales and Purchases"));
  EXPECT_FALSE(wave::is_sales_tax("Liabilities", "Sales Tax"));
  // A card needs all three: the group Asset, the type Cash and Bank and a card's name. The calls
  // below that expect false each break one of the first two.
  EXPECT_TRUE(wave::looks_like_card("Asset", "Cash and Bank", "Visa Business"));
  EXPECT_TRUE(wave::looks_like_card("Asset", "Cash and Bank", "AMERICAN  EXPRESS"));
  EXPECT_FALSE(wave::looks_like_card("Assets", "Cash and Bank", "Visa"));
  EXPECT_FALSE(wave::looks_like_card("Asset", "Money in Transit", "Visa"));
  // A no-break space counts as a space, so runs that contain one also shrink to a single plain
  // space.
  EXPECT_EQ(wave::tidy(" a \t b\u00a0 c\n"), "a b c");
}

}  // namespace
