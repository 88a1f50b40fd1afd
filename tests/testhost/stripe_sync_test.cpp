// The sync of Stripe payments through the built test host against a fake Stripe, and the key
// kept out of the company file, its backups and every answer.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "stripe_company.hpp"

using namespace stripe_host;
using testing_support::checkout_session;
using testing_support::payment_intent;

namespace {

// 12:00 UTC on 5 March 2025: 5 March on any clock in the Americas.
constexpr std::int64_t march_5_noon = 1741176000;

// Gives back the whole answer, ok or err, instead of unwrapping it, so one comparison covers both
// a finished sync and a refused one.
Json sync(StripeCompany& co) { return co.invoke("sync_stripe_payments"); }
// The total is what customers paid before Stripe's fee: a payment of 11300 with a fee of 358
// counts as 11300. With nothing skipped the list is an empty array, not a missing key.
Json synced(std::int64_t recorded, std::int64_t total, std::vector<std::string> skipped = {}) {
  return {{"ok", {{"recorded", recorded}, {"totalCents", total}, {"skipped", skipped}}}};
}

}  // namespace

TEST(TestHostStripeSync, RecordsAPaidSessionWithItsFeeOnceAndThenNothing) {
  StripeCompany co;
  EXPECT_EQ(sync(co), err("Connect your Stripe account under Settings > Invoicing first."));
  co.connect();
  auto invoice = co.invoice(11300);
  const auto link = StripeCompany::link_id(co.linked(invoice));
  // The unpaid session comes first and must be passed over: only cs_paid may be recorded, and pi_0
  // may not even be looked up.
  co.stripe.sessions(link, Json::array({checkout_session("cs_open", march_5_noon, 11300, "pi_0", "unpaid"),
                                        checkout_session("cs_paid", march_5_noon, 11300, "pi_1")}));
  co.stripe.intent("pi_1", payment_intent("pi_1", 358));
  co.stripe.forget_calls();

  EXPECT_EQ(sync(co), synced(1, 11300));
  auto calls = co.stripe.calls();
  // One listing for the invoice's link and one lookup for the paid session. Stopping here on any
  // other count keeps the indexing below in range.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "GET");
  EXPECT_EQ(calls[0].target, "/v1/checkout/sessions?payment_link=" + link + "&status=complete&limit=100");
  EXPECT_EQ(calls[1].target, "/v1/payment_intents/pi_1?expand[]=latest_charge.balance_transaction");
  for (const auto& call : calls) {
    EXPECT_EQ(call.authorization, "Bearer " + std::string(test_key));
    EXPECT_EQ(call.version, "2024-06-20");
    EXPECT_EQ(call.body, "");
  }

  auto payments = co.payments();
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0]["date"], "2025-03-05");
  EXPECT_EQ(payments[0]["amountCents"], 11300);
  EXPECT_EQ(payments[0]["feeCents"], 358);
  EXPECT_EQ(payments[0]["fromStripe"], true);
  EXPECT_EQ(payments[0]["reference"], "Stripe");
  auto entry = co.ok("get_journal_entry", {{"id", payments[0]["journalEntryId"]}});
  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> lines;
  for (const auto& l : entry["lines"])
    lines.emplace_back(l["accountNumber"], l["description"], l["debitCents"], l["creditCents"]);
  // Account 1050 gets what is left after the fee, 11300 - 358 = 10942, and the fee has its own
  // expense line. Together they equal the 11300 credited to 1100, so the entry balances and the
  // invoice is cleared in full.
  EXPECT_EQ(lines, (decltype(lines){{"1050", "Stripe payment for invoice INV-1001", 10942, 0},
                                    {"6160", "Payment processing fee", 358, 0},
                                    {"1100", "Ada Lovelace", 0, 11300}}));
  EXPECT_EQ(co.ok("get_invoice", {{"id", invoice}})["invoice"]["balanceCents"], 0);

  // The invoice is settled, so it isn't asked about again.
  co.stripe.forget_calls();
  EXPECT_EQ(sync(co), synced(0, 0));
  EXPECT_TRUE(co.stripe.calls().empty());

  // A voided Stripe payment reopens the invoice, but its session is never brought in again.
  co.ok("void_customer_payment", {{"id", payments[0]["id"]}});
  EXPECT_EQ(sync(co), synced(0, 0));
  // The voided payment stays in the list, so a count of 1 means no second one was added beside it.
  EXPECT_EQ(co.payments().size(), 1u);
}

TEST(TestHostStripeSync, MessagesForOtherCurrenciesAndUnknownFeesAndAStoppedSyncKeepsWhatItRecorded) {
  StripeCompany co;
  co.connect();
  std::vector<std::int64_t> invoices;
  std::vector<std::string> links;
  for (int i = 0; i < 3; ++i) {
    invoices.push_back(co.invoice(2000));
    links.push_back(StripeCompany::link_id(co.linked(invoices.back())));
  }
  co.stripe.sessions(links[0], Json::array({checkout_session("cs_1", march_5_noon, 2000, "pi_1")}));
  co.stripe.intent("pi_1", payment_intent("pi_1", 88));
  co.stripe.sessions_answer(links[1], StripeAnswer::error(401, "Expired API Key provided"));
  co.stripe.forget_calls();
  // The failure is the whole answer, with no counts in it, yet the payment already recorded for
  // the first invoice stays.
  EXPECT_EQ(sync(co), err("Stripe didn't accept the key. Check it under Settings > Invoicing."));
  EXPECT_EQ(co.payments().size(), 1u);
  EXPECT_TRUE(co.stripe.calls_to("GET", "/v1/checkout/sessions").size() == 2u);  // the third isn't asked

  // A payment in dollars of another country, and one whose fee isn't known yet, are left.
  co.stripe.sessions(links[1], Json::array({checkout_session("cs_2", march_5_noon, 2000, "pi_2", "paid", "usd")}));
  co.stripe.intent("pi_2", payment_intent("pi_2", 90, "usd"));
  co.stripe.sessions(links[2], Json::array({checkout_session("cs_3", march_5_noon, 2000, "pi_3")}));
  co.stripe.intent("pi_3", {{"id", "pi_3"}, {"latest_charge", nullptr}});
  // The first invoice is settled by now, so only the other two are reported. Running the sync
  // twice shows that a skipped session isn't marked as done: it is looked at again each time.
  const Json skipped = synced(0, 0,
                              {"Invoice INV-1002: a payment in USD needs to be entered by hand.",
                               "Invoice INV-1003: Stripe hasn't worked out its fee yet. Check again later."});
  EXPECT_EQ(sync(co), skipped);
  EXPECT_EQ(sync(co), skipped);
  co.stripe.intent("pi_3", payment_intent("pi_3", 88));
  EXPECT_EQ(sync(co), synced(1, 2000, {"Invoice INV-1002: a payment in USD needs to be entered by hand."}));

  // A listing that isn't JSON is no sessions; a session Stripe sent half of stops the sync.
  co.stripe.sessions_answer(links[1], StripeAnswer::raw(200, "<html>", "text/html"));
  // INV-1002 is the last unsettled invoice, and this listing has replaced the one with the USD
  // session, so the skipped message goes too.
  EXPECT_EQ(sync(co), synced(0, 0));
  Json broken = checkout_session("cs_4", march_5_noon, 2000, nullptr);
  // The creation time is where a payment's date comes from, so a session without it is an error
  // rather than a skipped line.
  broken.erase("created");
  co.stripe.sessions(links[1], Json::array({broken}));
  EXPECT_EQ(sync(co), err("Stripe sent a payment this program couldn't read."));
}

TEST(TestHostStripeSync, NoClearKeyInTheFileItsBackupsOrAnswersAndABackupStillConnectsElsewhere) {
  StripeCompany co;
  co.connect();
  auto first = co.invoice(4000);
  auto second = co.invoice(6000);
  co.linked(first);
  co.stripe.sessions(StripeCompany::link_id(co.linked(second)), Json::array());
  sync(co);
  auto backup = co.ok("back_up_company");
  const auto backup_path =
      std::filesystem::path(backup["folder"].get<std::string>()) / backup["fileName"].get<std::string>();
  const auto file = co.company_path(co.file);
  // SQLite can keep recent writes in the -wal file until a checkpoint copies them into the main
  // one, so the key has to be looked for in both.
  for (const auto& path : {file, std::filesystem::path(file.string() + "-wal"), backup_path}) {
    const auto bytes = file_text(path);
    EXPECT_EQ(bytes.find("MapleCraftsFakeKey"), std::string::npos) << path;
  }
  // An empty log would pass the search above without proving anything.
  EXPECT_FALSE(file_text(file.string() + "-wal").empty());
  for (const auto& answer : co.answers) EXPECT_EQ(answer.find("MapleCraftsFakeKey"), std::string::npos) << answer;

  // The backup restored into a fresh data folder on another computer still makes links.
  testing_support::TempDir elsewhere;
  testing_support::TestHost other(elsewhere.path(), host_args(co.stripe, 10000));
  auto restored = other.ok("restore_backup", {{"path", backup_path.string()}});
  other.ok("open_company", {{"file", restored["file"]}});
  // The escape takes exactly four hex digits, so this is an ellipsis followed by the text 0000.
  EXPECT_EQ(other.ok("invoice_settings", Json::object())["stripeKeyHint"], "\u20260000");
  co.stripe.forget_calls();
  auto made = other.invoke("create_payment_link", {{"id", second}});
  ASSERT_TRUE(made.contains("ok")) << made;
  ASSERT_FALSE(co.stripe.calls().empty());
  EXPECT_EQ(co.stripe.calls()[0].authorization, "Bearer " + std::string(test_key));

  // A damaged key column reads as no key, and what needs the key says so.
  {
    // The connection lives only in this block, so it is closed before the host is asked again.
    auto conn = db::open(file);
    ASSERT_TRUE(conn);
    // SQL's substr counts from 1, so the first four characters give way to three: the value still
    // starts with v1: but is one character shorter than it was.
    ASSERT_TRUE(conn->exec("UPDATE invoice_settings SET stripe_key = 'v1:' || substr(stripe_key, 5)"));
  }
  EXPECT_EQ(co.settings()["stripeKeyHint"], nullptr);
  const auto unreadable =
      err("The Stripe key saved in this company file can't be read. Enter it again under Settings > Invoicing.");
  EXPECT_EQ(co.link(first), unreadable);
  EXPECT_EQ(sync(co), unreadable);
  // Entering the key again replaces the damaged value, with no other repair needed.
  EXPECT_EQ(co.connect()["stripeKeyHint"], "\u20260000");
}
