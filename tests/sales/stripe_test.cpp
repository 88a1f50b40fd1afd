// Stripe's pure parts (form encoding, ids in paths, the key's form, refusals, the sealed key,
// reading sessions and fees) and the key's store and the recording of paid sessions on real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "books.hpp"
#include "sales/payments.hpp"
#include "sales/stripe.hpp"
#include "sales/stripe_seal.hpp"
#include "sales/stripe_settings.hpp"
#include "sales/stripe_sync.hpp"

using namespace sales_tests;
namespace stripe = sales::stripe;
namespace settings = sales::settings;

namespace {

// The tests below lean on three parts of this key: sk_test_ turns on test mode, MapleCrafts is the
// piece searched for in the sealed text, and the last four characters, 0000, make the hint.
constexpr const char* a_key = "sk_test_51MapleCraftsFakeKey0000";

Json session(const std::string& id, std::int64_t created, std::int64_t amount, const Json& intent = "pi_1") {
  return {{"id", id},          {"created", created},       {"amount_total", amount},
          {"currency", "cad"}, {"payment_intent", intent}, {"payment_status", "paid"}};
}

}  // namespace

TEST(StripeForm, EncodesNamesAndValuesBytewise) {
  EXPECT_EQ(stripe::form({{"line_items[0][quantity]", "1"}}), "line_items%5B0%5D%5Bquantity%5D=1");
  EXPECT_EQ(stripe::form({{"product_data[name]", "Invoice 7 from A&B"}}),
            "product_data%5Bname%5D=Invoice+7+from+A%26B");
  EXPECT_EQ(stripe::form({{"a", ""}, {"b", "=+/~.-_\u00e9"}}), "a=&b=%3D%2B%2F~.-_%C3%A9");
  // Ids in paths keep letters, digits, "_" and "-" only, so no "." or ".." segment or query can form.
  EXPECT_EQ(stripe::id_part("plink_1Abc-9"), "plink_1Abc-9");
  // A dot has to be escaped here although form() leaves it alone: a plain ../ would climb out of
  // the path the id is placed in, and a plain ? would start a query.
  EXPECT_EQ(stripe::id_part("../../v1/charges?x=1&y"), "%2E%2E%2F%2E%2E%2Fv1%2Fcharges%3Fx%3D1%26y");
  EXPECT_EQ(stripe::id_part("a b\u00e9"), "a%20b%C3%A9");
}

TEST(StripeKey, FormOfAPastedKey) {
  const std::string publishable = "That's a publishable key. Paste the secret key (sk_…) or a restricted key (rk_…).";
  const std::string paste = "Paste a Stripe secret key (sk_…) or restricted key (rk_…).";
  struct Case {
    std::string pasted, outcome;
  };
  // Blanks around the key are trimmed, the no-break space U+00A0 included, but a space or hyphen
  // inside refuses it. The prefix pk_ is judged before the length, which is why the three
  // characters pk_ get the publishable message and pk, without the underscore, gets the general
  // one.
  for (const auto& c : std::vector<Case>{
           {"  sk_test_abcdefghijklmnop\n", "sk_test_abcdefghijklmnop"},
           {"\u00a0rk_live_ABCDEFGHIJ123456\t", "rk_live_ABCDEFGHIJ123456"},
           {"sk_abcdefghijklmnopq", "sk_abcdefghijklmnopq"},  // exactly 20
           {"sk_abcdefghijklmnop", paste},                    // 19
           {"sk_test_abc defghijklmnop", paste},
           {"sk_test_abc-defghijklmnop", paste},
           {"pk_test_abcdefghijklmnop", publishable},
           {"pk_", publishable},
           {"pk", paste},
           {"xk_test_abcdefghijklmnop", paste},
       }) {
    auto cleaned = stripe::clean_key(c.pasted);
    EXPECT_EQ(cleaned ? *cleaned : cleaned.error().message(), c.outcome) << c.pasted;
  }
}

TEST(StripeKey, RefusalsByStatus) {
  const Json said = {{"error", {{"message", "No such price: 'x'"}}}};
  struct Case {
    std::uint16_t status;
    Json answer;
    std::string message;
  };
  // The status picks the sentence for 401, 403, 429 and 502. Stripe's own words are added for 403
  // and for statuses without a sentence, such as 404. A null answer or a message that isn't a
  // string, like the 7 below, counts as empty text and must not throw.
  for (const auto& c : std::vector<Case>{
           {401, said, "Stripe didn't accept the key. Check it under Settings > Invoicing."},
           {403, said,
            "The Stripe key isn't allowed to do this. If it's a restricted key, give it the permissions listed under "
            "Settings > Invoicing. (No such price: 'x')"},
           {403, nullptr,
            "The Stripe key isn't allowed to do this. If it's a restricted key, give it the permissions listed under "
            "Settings > Invoicing. ()"},
           {429, said, "Stripe is busy. Wait a minute and try again."},
           {502, nullptr, "Stripe's service is unavailable. Try again in a few minutes."},
           {404, said, "Stripe said: No such price: 'x'"},
           {201, {{"error", {{"message", 7}}}}, "Stripe said: "},
       })
    EXPECT_EQ(stripe::api_error(c.status, c.answer).message(), c.message) << c.status;
}

TEST(StripeKey, SealedKeyOpensOnlyUnchanged) {
  auto sealed = stripe::seal_key(a_key);
  EXPECT_TRUE(sealed.starts_with("v1:"));
  EXPECT_EQ(sealed.find("MapleCrafts"), std::string::npos);
  EXPECT_NE(sealed, stripe::seal_key(a_key));  // a fresh nonce each time
  EXPECT_EQ(stripe::unseal_key(sealed), a_key);
  std::string flipped = sealed;
  // Offset 10 lies past the three characters of v1:, so the change hits the sealed data and not
  // the prefix. Writing B when the character is already A makes sure the text really differs.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  // unseal_key answers nullopt for each of these instead of throwing: a changed character, a lost
  // prefix, a cut text, a bare prefix, four exclamation marks, the plain key, and extra text at
  // the end.
  for (const std::string& bad : {flipped, sealed.substr(3), sealed.substr(0, 20), std::string("v1:"),
                                 std::string("v1:!!!!"), std::string(a_key), sealed + "AAAA"})
    EXPECT_EQ(stripe::unseal_key(bad), std::nullopt) << bad;
}

TEST(StripeKey, StoreChoosesTheAccountsOnceAndADamagedKeyIsRefused) {
  Books books;
  EXPECT_EQ(failure(settings::stripe_key(books.conn)), "Connect your Stripe account under Settings > Invoicing first.");
  // With account 6160 gone, set_stripe_key finds no fee account to choose, so stripe_setup refuses
  // below. SyncBooks leaves the account in place and gets a complete setup.
  ASSERT_TRUE(books.conn.execute("DELETE FROM accounts WHERE number = '6160'"));
  auto stored = settings::set_stripe_key(books.conn, std::string(a_key));
  ASSERT_TRUE(stored) << failure(stored);
  EXPECT_EQ(stored->stripe_key_hint, "\u20260000");
  EXPECT_TRUE(stored->stripe_test_mode);
  const auto clearing = books.account("1050");
  EXPECT_EQ(stored->stripe_account_id, clearing);
  EXPECT_EQ(books.text("SELECT name || ' ' || type FROM accounts WHERE number = '1050'"), "Stripe Clearing asset");
  EXPECT_EQ(stored->stripe_fee_account_id, std::nullopt);
  EXPECT_EQ(failure(settings::stripe_setup(books.conn)),
            "Choose the accounts for Stripe payments and fees under Settings > Invoicing.");
  EXPECT_EQ(books.count("SELECT count(*) FROM invoice_settings WHERE stripe_key LIKE '%MapleCrafts%'"), 0);

  // A second key keeps the chosen accounts; clearing keeps them too.
  ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET stripe_fee_account_id = ?1", books.chequing));
  stored = settings::set_stripe_key(books.conn, std::string("rk_live_SecondKeyForMaple1234"));
  EXPECT_EQ(stored->stripe_fee_account_id, books.chequing);
  EXPECT_FALSE(stored->stripe_test_mode);
  EXPECT_EQ(books.count("SELECT count(*) FROM accounts WHERE number = '1050'"), 1);
  auto setup = settings::stripe_setup(books.conn);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->key, "rk_live_SecondKeyForMaple1234");
  stored = settings::set_stripe_key(books.conn, std::nullopt);
  EXPECT_EQ(stored->stripe_key_hint, std::nullopt);
  EXPECT_EQ(stored->stripe_account_id, clearing);

  // The text has the v1: prefix but nothing that opens. stripe_key has to tell this apart from no
  // key at all, because the user must enter the key again and not connect for the first time.
  ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET stripe_key = 'v1:AAAA'"));
  EXPECT_EQ(failure(settings::stripe_key(books.conn)),
            "The Stripe key saved in this company file can't be read. Enter it again under Settings > Invoicing.");
  EXPECT_EQ(settings::get(books.conn)->stripe_key_hint, std::nullopt);
}

TEST(StripeSync, ReadsSessionsAndFees) {
  auto read = stripe::parse_session(session("cs_1", 1700000000, 5000), 145);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, "cs_1");
  EXPECT_EQ(read->amount_total, 5000);
  EXPECT_EQ(read->currency, "cad");
  EXPECT_EQ(read->fee, 145);
  Json no_currency = session("cs_2", 1, 2);
  no_currency.erase("currency");
  EXPECT_EQ(stripe::parse_session(no_currency, std::nullopt)->currency, "cad");
  // These three fields have no fallback, unlike the currency above. The value 1.5 is wrong for all
  // of them: it is neither a string for the id nor a whole number for the time and the amount.
  for (const char* field : {"id", "created", "amount_total"}) {
    Json broken = session("cs_3", 1, 2);
    broken.erase(field);
    EXPECT_EQ(failure(stripe::parse_session(broken, 1)), "Stripe sent a payment this program couldn't read.") << field;
    broken[field] = 1.5;
    EXPECT_FALSE(stripe::parse_session(broken, 1)) << field;
  }
  Json huge = session("cs_4", 1, 2);
  // This is 2^64 - 1, above the largest std::int64_t. A plain cast would turn it into -1 cent, so
  // the range has to be checked before converting.
  huge["amount_total"] = 18446744073709551615ull;
  EXPECT_FALSE(stripe::parse_session(huge, 1));

  auto intent = [](const Json& balance) { return Json{{"latest_charge", {{"balance_transaction", balance}}}}; };
  EXPECT_EQ(stripe::parse_fee(intent({{"currency", "cad"}, {"fee", 358}})), 358);
  // A fee in US dollars can't be booked as Canadian cents, so it counts as unknown, and record()
  // then skips the payment. The comparison is exact, so CAD in capitals counts as unknown too.
  EXPECT_EQ(stripe::parse_fee(intent({{"currency", "usd"}, {"fee", 358}})), std::nullopt);
  EXPECT_EQ(stripe::parse_fee(intent({{"currency", "CAD"}, {"fee", 358}})), std::nullopt);
  EXPECT_EQ(stripe::parse_fee(intent({{"currency", "cad"}, {"fee", "358"}})), std::nullopt);
  EXPECT_EQ(stripe::parse_fee(intent("txn_123")), std::nullopt);  // not expanded yet
  EXPECT_EQ(stripe::parse_fee(Json{{"latest_charge", nullptr}}), std::nullopt);
  EXPECT_EQ(stripe::parse_fee(nullptr), std::nullopt);
}

// The base class is built first, so the company file is open before customer() runs. The
// constructor body must store the key before it reads the setup that record() needs.
struct SyncBooks : Books {
  settings::StripeSetup setup;
  std::int64_t maple = customer("Maple Crafts");
  SyncBooks() {
    auto stored = settings::set_stripe_key(conn, std::string(a_key));
    EXPECT_TRUE(stored) << failure(stored);
    setup = *settings::stripe_setup(conn);
  }
  stripe::StripePayment paid(const std::string& id, std::int64_t created, std::int64_t amount,
                             std::optional<std::int64_t> fee = 100, std::string currency = "cad") {
    return {id, created, amount, std::move(currency), fee};
  }
  Result<stripe::SyncResult> record(std::int64_t invoice, const std::vector<stripe::StripePayment>& payments) {
    stripe::SyncResult result;
    BEX_TRY(stripe::record(conn, setup, invoice, payments, result));
    return result;
  }
  // Works out what is left to pay from the allocations in force. SUM over no rows is NULL, so
  // COALESCE makes an invoice without payments show its full total.
  std::int64_t open_on(std::int64_t invoice) {
    return count(
        "SELECT i.total_cents - COALESCE((SELECT SUM(amount_cents) FROM effective_ar_allocations "
        "WHERE invoice_id = i.id), 0) FROM invoices i WHERE i.id = " +
        std::to_string(invoice));
  }
};

TEST(StripeSync, RecordsEachSessionOnceOnItsLocalDayWithItsFee) {
  SyncBooks books;
  auto invoice = books.posted(books.maple, "2025-02-20", 8000);
  const char* old_tz = std::getenv("TZ");
  ::setenv("TZ", "America/Halifax", 1);
  ::tzset();
  // 01:30 UTC on 2 March is 1 March in Atlantic time; a session from before the invoice is
  // dated on the invoice's date.
  auto recorded =
      books.record(invoice, {books.paid("cs_a", 1740879000, 5000, 0), books.paid("cs_b", 1700000000, 5000)});
  old_tz ? ::setenv("TZ", old_tz, 1) : ::unsetenv("TZ");
  ::tzset();
  // ASSERT_TRUE leaves the test at once, so it stands after the time zone is put back; otherwise a
  // failure would carry the Halifax zone into later tests.
  ASSERT_TRUE(recorded) << failure(recorded);
  EXPECT_EQ(recorded->recorded, 2);
  EXPECT_EQ(recorded->total_cents, 10000);  // the whole amounts, though 2000 was more than was left
  EXPECT_EQ(books.text("SELECT group_concat(date || ' ' || amount_cents || ' ' || fee_cents || ' ' || "
                       "COALESCE(fee_account_id, 'none') || ' ' || reference || ' ' || memo, '; ') "
                       "FROM customer_payments ORDER BY id"),
            "2025-03-01 5000 0 " + std::to_string(books.setup.fee_account_id) +
                " Stripe Stripe payment for invoice INV-1001; 2025-02-20 5000 100 " +
                std::to_string(books.setup.fee_account_id) + " Stripe Stripe payment for invoice INV-1001");
  // The invoice is 8000. The first session takes 5000, so 3000 of the second is allocated and its
  // other 2000 stays on the payment as unallocated money.
  EXPECT_EQ(books.text("SELECT group_concat(amount_cents, ',') FROM ar_allocations ORDER BY id"), "5000,3000");
  EXPECT_EQ(books.open_on(invoice), 0);
  // The fee of 0 writes no fee line; the fee of 100 comes off the deposit.
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines WHERE account_id = " +
                        std::to_string(books.setup.fee_account_id)),
            1);

  // The same session id comes in again, as it does when a link is polled repeatedly. The id
  // decides, not the balance: cs_b was recorded above although it exceeded what was open.
  auto again = books.record(invoice, {books.paid("cs_a", 1740879000, 5000, 0)});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->recorded, 0);
  EXPECT_EQ(books.count("SELECT count(*) FROM customer_payments"), 2);
}

TEST(StripeSync, LeavesOtherCurrenciesAndUnknownFeesAndRollsBackAWholeInvoice) {
  SyncBooks books;
  auto first = books.posted(books.maple, "2025-02-20", 8000);
  auto second = books.posted(books.maple, "2025-02-20", 4000);
  auto result = books.record(second, {books.paid("cs_usd", 1740879000, 4000, 100, "usd"),
                                      books.paid("cs_nofee", 1740879000, 4000, std::nullopt)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->recorded, 0);
  EXPECT_EQ(result->skipped, (std::vector<std::string>{
                                 "Invoice INV-1002: a payment in USD needs to be entered by hand.",
                                 "Invoice INV-1002: Stripe hasn't worked out its fee yet. Check again later.",
                             }));

  // A refusal of the second session undoes the first one's payment of the same invoice.
  auto refused =
      books.record(first, {books.paid("cs_ok", 1740879000, 1000), books.paid("cs_fee", 1740879000, 500, 500)});
  // cs_fee has a fee of 500 on a payment of 500, so nothing would reach the clearing account.
  // Equal is already refused.
  EXPECT_EQ(failure(refused), "The fee must be less than the payment.");
  EXPECT_EQ(books.count("SELECT count(*) FROM customer_payments"), 0);

  ASSERT_TRUE(sales::invoices::void_invoice(books.conn, second));
  EXPECT_EQ(failure(books.record(second, {books.paid("cs_late", 1740879000, 4000)})), "Invoice not found.");

  // Credit notes and voided, paid or unlinked invoices are not polled.
  auto credit = books.posted(books.maple, "2025-02-20", 500, true);
  // All three get a link, so the link can't be what sorts them out. The first is still open
  // because its payments were rolled back, the second is void and the third is a credit note.
  for (auto id : {first, second, credit})
    ASSERT_TRUE(books.conn.execute("UPDATE invoices SET stripe_link_id = 'plink_' || id WHERE id = ?1", id));
  auto links = stripe::links_to_check(books.conn);
  ASSERT_TRUE(links);
  ASSERT_EQ(links->size(), 1u);
  EXPECT_EQ((*links)[0].invoice_id, first);
  EXPECT_EQ((*links)[0].link_id, "plink_" + std::to_string(first));
}
