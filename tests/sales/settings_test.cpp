// Invoice settings and the two number series.
#include <gtest/gtest.h>

#include "books.hpp"
#include "db/connection.hpp"
#include "sales/settings.hpp"
#include "sales/stripe_seal.hpp"

using namespace sales_tests;
namespace settings = sales::settings;

namespace {

// The struct is filled by position, so these values must follow the order of its fields. Both
// accounts are left empty, which a save takes as an instruction to clear them.
settings::InvoiceSettingsInput input(std::string prefix, std::int64_t next) {
  return {std::move(prefix), next, "", true, std::nullopt, std::nullopt};
}

// Takes a number in a transaction that is rolled back, as a refused posting would.
std::string take_and_roll_back(Books& books, bool credit) {
  // Nothing commits tx, so it rolls back when it goes out of scope and the counter returns to its
  // old value. It needs a name, because an unnamed transaction would end on this line.
  auto tx = db::Transaction::begin(books.conn);
  auto taken = credit ? settings::take_credit_number(books.conn) : settings::take_invoice_number(books.conn);
  return taken ? *taken : "error: " + taken.error().message();
}

// Takes a number and commits it. An error comes back as text too, so the tests can compare either
// outcome with a plain string.
std::string take(Books& books, bool credit = false) {
  auto taken = db::in_transaction(books.conn, [&](db::Connection& c) {
    return credit ? settings::take_credit_number(c) : settings::take_invoice_number(c);
  });
  return taken ? *taken : "error: " + taken.error().message();
}

// Inserts the invoice directly, so a number can be put in use without moving a counter. At least
// one customer must exist, since MIN(id) of an empty table is null; the number tests create one
// for this.
void number_on_file(Books& books, const std::string& number) {
  auto customer = books.count("SELECT MIN(id) FROM customers");
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date, status, "
                         "total_cents, is_opening) VALUES (?1, ?2, '2024-12-31', '2024-12-31', 'posted', 100, 1)",
                         customer, number));
}

}  // namespace

TEST(InvoiceSettings, DefaultsSaveChecksAndTheKeyHint) {
  Books books;
  auto got = settings::get(books.conn);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->number_prefix, "INV-");
  EXPECT_EQ(got->next_number, 1001);
  EXPECT_EQ(got->stripe_key_hint, std::nullopt);
  EXPECT_FALSE(got->stripe_test_mode);
  EXPECT_TRUE(got->stripe_auto_link);

  auto inactive = books.account("4100");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));
  struct Case {
    settings::InvoiceSettingsInput in;
    std::string message;
  };
  auto stripe = [](std::optional<std::int64_t> account, std::optional<std::int64_t> fee) {
    auto in = input("INV-", 5);
    in.stripe_account_id = account;
    in.stripe_fee_account_id = fee;
    return in;
  };
  // The first prefix has 13 letters once its spaces are trimmed, and its next number of 0 is wrong
  // as well, so the prefix is checked before the number. An inactive account and an unknown one
  // get the same message.
  const std::vector<Case> cases = {
      {input(" ABCDEFGHIJKLM ", 0), "Keep the invoice number prefix to 12 characters or fewer."},
      {input("INV-", 0), "The next invoice number must be a whole number above zero."},
      {input("INV-", -5), "The next invoice number must be a whole number above zero."},
      {stripe(inactive, std::nullopt), "Choose active accounts for Stripe payments and fees."},
      {stripe(books.chequing, 99999), "Choose active accounts for Stripe payments and fees."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(settings::save(books.conn, c.in)), c.message) << c.message;
  // The Stripe cases carried 5 as the next number, so 1001 here shows that a refused save stores
  // none of its fields.
  EXPECT_EQ(settings::get(books.conn)->next_number, 1001);

  // Twelve accented letters are twelve characters, though more bytes.
  auto accented = settings::save(
      books.conn, input(" \u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9 ", 1));
  ASSERT_TRUE(accented) << failure(accented);
  EXPECT_EQ(accented->number_prefix, "\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9");

  auto saved = stripe(books.chequing, books.chequing);
  // Blank space is trimmed from the two ends of the footer, while the line break inside it stays.
  saved.footer = "\n Thank you!\nPay within 30 days. \n";
  saved.stripe_auto_link = false;
  auto stored = settings::save(books.conn, saved);
  ASSERT_TRUE(stored) << failure(stored);
  EXPECT_EQ(stored->footer, "Thank you!\nPay within 30 days.");
  EXPECT_EQ(stored->stripe_account_id, books.chequing);
  EXPECT_EQ(stored->stripe_fee_account_id, books.chequing);
  EXPECT_FALSE(stored->stripe_auto_link);
  stored = settings::save(books.conn, input("INV-", 5));
  EXPECT_EQ(stored->stripe_account_id, std::nullopt);  // a save without accounts clears them

  // The hint is an ellipsis and the last four characters, or the whole key when it is shorter, as
  // with "abc". Test mode follows from the key's "sk_test_" prefix.
  for (auto [key, hint, test] :
       std::vector<std::tuple<std::string, std::string, bool>>{{"sk_test_51abcWXYZ", "\u2026WXYZ", true},
                                                               {"sk_live_9876",
                                                                "\u2026"
                                                                "9876",
                                                                false},
                                                               {"abc", "\u2026abc", false}}) {
    // Stored in sealed form, so get has to open the value before it can show the hint or the mode.
    ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET stripe_key = ?1", sales::stripe::seal_key(key)));
    auto read = settings::get(books.conn);
    EXPECT_EQ(read->stripe_key_hint, hint);
    EXPECT_EQ(read->stripe_test_mode, test) << key;
  }
  // A value that isn't a key sealed by this program shows as no key, even a clear test key.
  ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET stripe_key = 'sk_test_51abcWXYZ'"));
  EXPECT_EQ(settings::get(books.conn)->stripe_key_hint, std::nullopt);
  EXPECT_FALSE(settings::get(books.conn)->stripe_test_mode);
}

// A counter is where the search starts, not a promise that the number is free. With 1001 and 1002
// on file the next one given is 1003, and the counter then moves to 1004.
TEST(InvoiceNumbers, UsedNumbersAreSkippedAcrossBothSeriesAndTheCounterWrittenOnce) {
  Books books;
  books.customer("Opening");
  number_on_file(books, "INV-1001");
  number_on_file(books, "INV-1002");
  number_on_file(books, "inv-1003");  // case counts: this one doesn't block INV-1003
  EXPECT_EQ(take(books), "INV-1003");
  EXPECT_EQ(settings::get(books.conn)->next_number, 1004);

  // The prefix is trimmed to INV-. The numbers 5 to 9 are then put on file, so the search has to
  // pass from one digit to two: compared as text, INV-10 would sort before INV-9.
  ASSERT_TRUE(settings::save(books.conn, input(" INV- ", 5)));
  for (int n = 5; n <= 9; ++n) number_on_file(books, "INV-" + std::to_string(n));
  EXPECT_EQ(take(books), "INV-10");
  EXPECT_EQ(settings::get(books.conn)->next_number, 11);

  // A number the other series used is skipped, even when the prefixes are the same.
  ASSERT_TRUE(settings::save(books.conn, input("CN-", 1001)));
  // The invoice series starts at 1001, finds CN-1001 used by the credit note and gives CN-1002.
  // The credit counter, now at 1002, finds that used and gives CN-1003.
  for (auto [credit, expected] :
       std::vector<std::pair<bool, std::string>>{{true, "CN-1001"}, {false, "CN-1002"}, {true, "CN-1003"}}) {
    auto number = take(books, credit);
    EXPECT_EQ(number, expected);
    // Taking a number moves just its own series' counter. The other series sees the number as used
    // only once a document carries it.
    number_on_file(books, number);
  }
  // Each counter stands one past the last number its own series gave: 1002 for invoices, 1003 for
  // credit notes.
  EXPECT_EQ(books.text("SELECT next_number || '/' || credit_next_number FROM invoice_settings"), "1003/1004");

  // With an empty prefix the number stands alone. CN-1001 on file doesn't block 1001, because the
  // full text is compared.
  ASSERT_TRUE(settings::save(books.conn, input("", 1001)));
  EXPECT_EQ(take(books), "1001");

  // A number taken inside a posting that fails is not used up.
  EXPECT_EQ(take_and_roll_back(books, false), "1002");
  // Gives 1002 again, as the rolled-back take left both the counter and the invoices as they were.
  EXPECT_EQ(take(books), "1002");
}

// 9223372036854775807 is the largest 64-bit signed value. Giving it out would need a counter one
// higher, which can't be stored, so the take is refused and the counter stays where it was.
TEST(InvoiceNumbers, ACounterThatCantMovePastItsNumberRefusesAndWritesNothing) {
  Books books;
  books.customer("Opening");
  auto saved = settings::save(books.conn, input("INV-", 9223372036854775807));
  ASSERT_TRUE(saved) << failure(saved);
  EXPECT_EQ(take(books), "error: The next invoice number is too large. Set a smaller one under Settings > Invoicing.");
  EXPECT_EQ(settings::get(books.conn)->next_number, 9223372036854775807);

  // One below the top with its number used: the top itself can't be given either.
  ASSERT_TRUE(settings::save(books.conn, input("INV-", 9223372036854775806)));
  // With this number used, the search moves on to the largest value and meets the same limit. The
  // steps already skipped are not saved.
  number_on_file(books, "INV-9223372036854775806");
  EXPECT_EQ(take(books), "error: The next invoice number is too large. Set a smaller one under Settings > Invoicing.");
  EXPECT_EQ(settings::get(books.conn)->next_number, 9223372036854775806);

  // Set by SQL because the settings input has no field for the credit counter.
  ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET credit_next_number = 9223372036854775807"));
  EXPECT_EQ(take(books, true), "error: The next credit note number is too large.");
  EXPECT_EQ(books.count("SELECT credit_next_number FROM invoice_settings"), 9223372036854775807);
}
