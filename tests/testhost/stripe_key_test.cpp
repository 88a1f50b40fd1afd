// Connecting Stripe through the built test host against a fake Stripe: the exact key check,
// each refusal leaving the settings as they were, the accounts chosen, another company opened
// during the check, and key checks held at Stripe never holding up other commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "stripe_company.hpp"

using namespace stripe_host;

// Checks how a Stripe key is stored: the host sends one small read to Stripe with the key, and
// only a success changes the open company's settings. The tests set how the fake answers the
// list_links route, send set_stripe_key and compare the settings or the recorded calls. Refusals
// come from a table of answers run against one connected company. The last two tests keep the
// check waiting at the fake while other commands run, so there hold comes before the calls,
// wait_for_held before the other commands and release before the results are read.
TEST(TestHostStripeKey, TheKeyCheckIsExactAndTheStoreChoosesTheAccounts) {
  StripeCompany co;
  EXPECT_EQ(co.accounts.count("1050"), 0u);
  auto stored = co.connect("  " + std::string(test_key) + "\n");
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["stripeKeyHint"], "\u20260000");
  EXPECT_EQ(stored["stripeTestMode"], true);
  EXPECT_EQ(stored["stripeFeeAccountId"], co.accounts["6160"]);
  for (const auto& a : co.ok("list_accounts"))
    if (a["number"] == "1050") {
      EXPECT_EQ(stored["stripeAccountId"], a["id"]);
      EXPECT_EQ(a["name"], "Stripe Clearing");
      EXPECT_EQ(a["type"], "asset");
    }

  auto calls = co.stripe.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "GET");
  EXPECT_EQ(calls[0].target, "/v1/payment_links?limit=1");
  // The bare key shows that the spaces and the newline around the pasted one were trimmed before
  // sending.
  EXPECT_EQ(calls[0].authorization, "Bearer " + std::string(test_key));
  EXPECT_EQ(calls[0].version, "2024-06-20");
  EXPECT_EQ(calls[0].content_type, "");
  EXPECT_EQ(calls[0].body, "");

  // Another company with a 1050 of its own keeps it, whatever its type.
  co.open_new("Second Books");
  auto own =
      co.ok("create_account", {{"account", {{"number", "1050"}, {"name", "Card Money"}, {"type", "liability"}}}});
  stored = co.connect("rk_live_SecondCompanyKey9876");
  EXPECT_EQ(stored["stripeAccountId"], own);
  EXPECT_EQ(stored["stripeTestMode"], false);
  EXPECT_EQ(stored["stripeKeyHint"], "\u20269876");

  // A pasted key of the wrong form is refused before anything is contacted.
  co.stripe.forget_calls();
  EXPECT_EQ(co.invoke("set_stripe_key", {{"key", "pk_test_abcdefghijklmnop"}}),
            err("That's a publishable key. Paste the secret key (sk_…) or a restricted key (rk_…)."));
  EXPECT_TRUE(co.stripe.calls().empty());
  EXPECT_EQ(co.settings()["stripeKeyHint"], "\u20269876");
  auto cleared = co.ok("clear_stripe_key");
  EXPECT_EQ(cleared["stripeKeyHint"], nullptr);
  // Only the key goes; the account chosen for Stripe stays chosen.
  EXPECT_EQ(cleared["stripeAccountId"], own);
  EXPECT_TRUE(co.stripe.calls().empty());
}

TEST(TestHostStripeKey, EveryRefusalLeavesTheSettingsAsTheyWere) {
  // An 800 ms limit lets the 2500 ms answer below run out of time without a long wait.
  StripeCompany co(800);
  co.connect();
  const auto before = co.settings();
  const std::string permissions =
      "The Stripe key isn't allowed to do this. If it's a restricted key, give it the permissions listed under "
      "Settings > Invoicing. (";
  struct Case {
    StripeAnswer answer;
    std::string message;
  };
  // 429 and 502 get fixed wording, while 404 and 400 pass on Stripe's own message. A 403 with an
  // empty object leaves nothing between the brackets, and a 202 that isn't JSON is a refusal with
  // an empty message.
  for (const auto& c : std::vector<Case>{
           {StripeAnswer::error(401, "Invalid API Key provided: sk_test_****0000"),
            "Stripe didn't accept the key. Check it under Settings > Invoicing."},
           {StripeAnswer::error(403, "This key lacks rak_payment_link_read."),
            permissions + "This key lacks rak_payment_link_read.)"},
           {StripeAnswer::json(403, Json::object()), permissions + ")"},
           {StripeAnswer::error(404, "Unrecognized request URL."), "Stripe said: Unrecognized request URL."},
           {StripeAnswer::error(429, "Too many requests"), "Stripe is busy. Wait a minute and try again."},
           {StripeAnswer::raw(502, "<html>Bad gateway</html>", "text/html"),
            "Stripe's service is unavailable. Try again in a few minutes."},
           {StripeAnswer::raw(202, "not json", "text/plain"), "Stripe said: "},
           // A message echoing the key never passes it on.
           {StripeAnswer::error(400, std::string("Bad key ") + "rk_live_AnotherKeyEntirely123"),
            "Stripe said: Bad key …"},
           {StripeAnswer::dropped(), "Couldn't reach Stripe. Check the internet connection and try again."},
           {StripeAnswer::slow(std::chrono::milliseconds(2500)), "Stripe took too long to answer. Try again."},
       }) {
    co.stripe.answer(StripeRoute::list_links, c.answer);
    // This key differs from the stored one, so a refusal that saved it would move the hint from
    // …0000 to …y123 and fail the comparison below.
    EXPECT_EQ(co.invoke("set_stripe_key", {{"key", "rk_live_AnotherKeyEntirely123"}}), err(c.message)) << c.message;
    EXPECT_EQ(co.settings(), before) << c.message;
  }
  // A 200 with an empty body is a success.
  co.stripe.answer(StripeRoute::list_links, StripeAnswer::raw(200, "", "application/json"));
  EXPECT_EQ(co.connect("rk_live_AnotherKeyEntirely123")["stripeKeyHint"], "\u2026y123");

  // Nothing listening at all.
  int closed_port = 0;
  {
    // Borrows a port from a fake that is gone at the end of the block; the digits after the last
    // colon of its address are the port.
    FakeStripe gone;
    closed_port = std::stoi(gone.base().substr(gone.base().rfind(':') + 1));
  }
  testing_support::TempDir home;
  testing_support::TestHost nowhere(home.path(), {"--stripe-base", "http://127.0.0.1:" + std::to_string(closed_port)});
  auto made = nowhere.ok("create_company", {{"name", "Lonely"}, {"fiscalYearStartMonth", 1}, {"modules", {"sales"}}});
  // Even with Stripe out of reach the answer is about the company, so that is checked before any
  // contact.
  EXPECT_EQ(nowhere.invoke("set_stripe_key", {{"key", test_key}}), err("No company is open"));
  nowhere.ok("open_company", {{"file", made["file"]}});
  EXPECT_EQ(nowhere.invoke("set_stripe_key", {{"key", test_key}}),
            err("Couldn't reach Stripe. Check the internet connection and try again."));
  EXPECT_EQ(nowhere.ok("invoice_settings", Json::object())["stripeKeyHint"], nullptr);
}

TEST(TestHostStripeKey, AnotherCompanyOpenedDuringTheCheckGetsNoKeyAndNeitherDoesTheFirst) {
  StripeCompany co;
  const auto first = co.file;
  co.stripe.hold(StripeRoute::list_links);
  // Calls the host directly, since co.invoke would append to the answers vector from this thread
  // while open_new appends to it from the test's.
  auto pending = std::async(std::launch::async, [&] { return co.host.invoke("set_stripe_key", {{"key", test_key}}); });
  ASSERT_TRUE(co.stripe.wait_for_held(1));
  const auto second = co.open_new("Other Books");
  co.stripe.release();
  EXPECT_EQ(pending.get(), err("A different company was opened while Stripe was being contacted. Try again."));
  EXPECT_EQ(co.settings()["stripeKeyHint"], nullptr);
  co.ok("open_company", {{"file", first}});
  EXPECT_EQ(co.settings()["stripeKeyHint"], nullptr);
  EXPECT_EQ(co.settings()["stripeAccountId"], nullptr);
}

TEST(TestHostStripeKey, KeyChecksHeldAtStripeDoNotHoldUpOtherCommands) {
  StripeCompany co;
  // More than the dispatcher's fixed workers, and than the host's own server would have had.
  const std::size_t held = std::max(8u, std::thread::hardware_concurrency()) + 2;
  co.stripe.hold(StripeRoute::list_links);
  std::vector<std::future<Json>> checks;
  // With 4 hardware threads this starts max(8, 4) + 2 = 10 checks, with 16 it starts 18; an
  // unknown count reads as 0 and still gives 10.
  for (std::size_t i = 0; i < held; ++i)
    checks.push_back(std::async(std::launch::async, [&] {
      return co.host.invoke("set_stripe_key", {{"key", test_key}});
    }));
  ASSERT_TRUE(co.stripe.wait_for_held(held));
  auto started = std::chrono::steady_clock::now();
  auto listed = co.host.invoke("list_customers", {{"today", "2025-03-01"}});
  // The checks are still held here, so a command that had to queue behind them couldn't be
  // answered within the two seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_TRUE(listed.contains("ok")) << listed;
  co.stripe.release();
  for (auto& check : checks) EXPECT_EQ(check.get()["ok"]["stripeKeyHint"], "\u20260000");
}
