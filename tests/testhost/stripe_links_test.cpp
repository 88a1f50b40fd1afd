// Payment links through the built test host against a fake Stripe: the exact requests, the
// older link turned off, the refusals, an invoice voided while its link is made, and the
// turn-offs after a void and a payment.
#include <gtest/gtest.h>

#include <future>

#include "db/connection.hpp"
#include "stripe_company.hpp"

using namespace stripe_host;

namespace {

// Checks a payment link from its making for a posted invoice, through its replacement, to its
// turn-off when the invoice is voided or paid up. The tests drive the host's commands through
// StripeCompany, script the fake route by route and read the recorded calls; forget_calls first
// clears out the setup's requests where the calls are counted from a given step. Answering a route
// with std::nullopt puts its usual answer back. write_to_file goes round the host and changes the
// company file with SQL, to plant a link id that the fake wouldn't hand out.
void write_to_file(const std::filesystem::path& file, const std::string& sql) {
  auto conn = db::open(file);
  // An ASSERT returns from this helper only; the failure is recorded, but the calling test runs
  // on.
  ASSERT_TRUE(conn) << conn.error().message();
  ASSERT_TRUE(conn->exec(sql));
}

}  // namespace

TEST(TestHostStripeLinks, ALinkIsAPriceAndALinkForWhatIsLeftAndReplacesTheOlderOne) {
  StripeCompany co;
  // No invoice 999 exists, yet the answer is about the key, so the key is looked at before the
  // invoice.
  EXPECT_EQ(co.link(999), err("Connect your Stripe account under Settings > Invoicing first."));
  co.connect();
  auto invoice = co.invoice(11300);
  // 11300 less 1300 leaves 10000 cents, the unit_amount expected in the price request.
  ASSERT_TRUE(co.pay(invoice, 1300).contains("ok"));
  co.stripe.forget_calls();

  auto made = co.link(invoice);
  ASSERT_TRUE(made.contains("ok")) << made;
  EXPECT_EQ(made["ok"]["invoice"]["invoiceNumber"], "INV-1001");
  const std::string first_url = made["ok"]["invoice"]["stripeLinkUrl"];
  EXPECT_TRUE(first_url.starts_with("https://buy.stripe.com/test_"));
  auto calls = co.stripe.calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.method, "POST");
    EXPECT_EQ(call.authorization, "Bearer " + std::string(test_key));
    EXPECT_EQ(call.version, "2024-06-20");
    EXPECT_EQ(call.content_type, "application/x-www-form-urlencoded");
  }
  // The price has to come first, because the link's line item names the id it answers, price_1.
  EXPECT_EQ(calls[0].target, "/v1/prices");
  // Bodies are compared as whole strings, so the order of the fields counts as well as the
  // escaping: a space is +, [ is %5B and ] is %5D.
  EXPECT_EQ(calls[0].body, "currency=cad&unit_amount=10000&product_data%5Bname%5D=Invoice+INV-1001+from+Maple+Crafts");
  EXPECT_EQ(calls[1].target, "/v1/payment_links");
  EXPECT_EQ(calls[1].body,
            "line_items%5B0%5D%5Bprice%5D=price_1&line_items%5B0%5D%5Bquantity%5D=1"
            "&restrictions%5Bcompleted_sessions%5D%5Blimit%5D=1"
            "&inactive_message=Invoice+INV-1001+has+been+paid.+Thank+you%21"
            "&after_completion%5Btype%5D=hosted_confirmation"
            "&after_completion%5Bhosted_confirmation%5D%5Bcustom_message%5D="
            "Thank+you%21+Your+payment+for+invoice+INV-1001+has+been+received."
            "&payment_intent_data%5Bdescription%5D=Invoice+INV-1001+from+Maple+Crafts"
            "&payment_intent_data%5Bmetadata%5D%5Binvoice_number%5D=INV-1001"
            "&metadata%5Binvoice_number%5D=INV-1001&metadata%5Binvoice_id%5D=" +
                std::to_string(invoice));

  // A second link turns the first off; a failed turn-off still answers the new link.
  co.stripe.forget_calls();
  const auto second_url = co.linked(invoice);
  EXPECT_NE(second_url, first_url);
  // An address ending in test_1 gives plink_1, the id in the path of the turn-off.
  auto off = co.stripe.calls_to("POST", "/v1/payment_links/" + StripeCompany::link_id(first_url));
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].body, "active=false");
  co.stripe.answer(StripeRoute::update_link, StripeAnswer::error(500, "down"));
  const auto third_url = co.linked(invoice);
  EXPECT_EQ(co.ok("get_invoice", {{"id", invoice}})["invoice"]["stripeLinkUrl"], third_url);
}

TEST(TestHostStripeLinks, RefusalsStoreNothing) {
  StripeCompany co;
  co.connect();
  // Written out by hand because co.invoice always posts, and this one has to stay a draft.
  auto draft_in =
      Json{{"customerId", co.maple},
           {"invoiceDate", "2025-03-01"},
           {"dueDate", "2025-03-01"},
           {"isCredit", false},
           {"lines", Json::array({{{"accountId", co.accounts["4000"]}, {"quantity", 100}, {"unitPriceCents", 500}}})}};
  auto draft = co.ok("save_invoice", {{"invoice", draft_in}, {"post", false}});
  auto paid = co.invoice(2000);
  ASSERT_TRUE(co.pay(paid, 2000).contains("ok"));
  auto credit = co.invoice(700, "2025-03-01", true);
  auto voided = co.invoice(900);
  co.ok("void_invoice", {{"id", voided}});
  auto open = co.invoice(4000);
  co.stripe.forget_calls();
  EXPECT_EQ(co.link(draft), err("Post the invoice before adding a payment link."));
  EXPECT_EQ(co.link(voided), err("Post the invoice before adding a payment link."));
  EXPECT_EQ(co.link(paid), err("Nothing is owing on this invoice."));
  EXPECT_EQ(co.link(credit), err("Payment links are for invoices, not credit notes."));
  EXPECT_EQ(co.link(123456), err("Invoice not found."));
  EXPECT_TRUE(co.stripe.calls().empty());

  struct Case {
    StripeRoute route;
    StripeAnswer answer;
    std::string message;
  };
  // The first answer is a 200 without an id, so making the price fails; in the others the price
  // succeeds and the link is refused, for a missing address, a scheme other than https, or
  // Stripe's own error.
  for (const auto& c : std::vector<Case>{
           {StripeRoute::create_price, StripeAnswer::json(200, {{"object", "price"}}), "Stripe didn't return a price."},
           {StripeRoute::create_link, StripeAnswer::json(200, {{"id", "plink_9"}}),
            "Stripe didn't return a payment link."},
           // The address becomes a link, a QR code and mail text: only a web address is kept.
           {StripeRoute::create_link, StripeAnswer::json(200, {{"id", "plink_9"}, {"url", "javascript:alert(1)"}}),
            "Stripe didn't return a payment link."},
           {StripeRoute::create_link, StripeAnswer::json(200, {{"id", "plink_9"}, {"url", "http://buy.stripe.com/x"}}),
            "Stripe didn't return a payment link."},
           {StripeRoute::create_link, StripeAnswer::error(400, "Invalid price"), "Stripe said: Invalid price"},
       }) {
    co.stripe.answer(c.route, c.answer);
    EXPECT_EQ(co.link(open), err(c.message)) << c.message;
    // Puts the route's usual answer back; otherwise the bad price answer would stop the later
    // cases before they reached the link.
    co.stripe.answer(c.route, std::nullopt);
    EXPECT_EQ(co.ok("get_invoice", {{"id", open}})["invoice"]["stripeLinkUrl"], nullptr) << c.message;
  }
}

TEST(TestHostStripeLinks, AnInvoiceVoidedWhileItsLinkIsMadeGetsNoLinkAndTheNewLinkIsTurnedOff) {
  StripeCompany co;
  co.connect();
  auto invoice = co.invoice(5000);
  // Only the link request is held, so the price is already made when the void comes in.
  co.stripe.hold(StripeRoute::create_link);
  auto pending = std::async(std::launch::async, [&] {
    // Skips co.invoke, whose answers vector the void below may append to at the same time.
    return co.host.invoke("create_payment_link", {{"id", invoice}});
  });
  ASSERT_TRUE(co.stripe.wait_for_held(1));
  EXPECT_EQ(co.ok("void_invoice", {{"id", invoice}})["invoice"]["status"], "voided");
  co.stripe.release();
  // The invoice is looked at again after Stripe answers: it was posted when the command began, but
  // the void has come in since.
  EXPECT_EQ(pending.get(), err("Post the invoice before adding a payment link."));
  EXPECT_EQ(co.ok("get_invoice", {{"id", invoice}})["invoice"]["stripeLinkUrl"], nullptr);
  auto links = co.stripe.calls_to("POST", "/v1/payment_links");
  ASSERT_EQ(links.size(), 1u);
  auto off = co.stripe.calls();
  ASSERT_FALSE(off.empty());
  // The turn-off can only follow the link's answer, which supplies its plink_ id, so it is the
  // last call.
  EXPECT_TRUE(off.back().target.starts_with("/v1/payment_links/plink_")) << off.back().target;
  EXPECT_EQ(off.back().body, "active=false");
}

TEST(TestHostStripeLinks, VoidsAndPaymentsTurnTheirLinksOff) {
  StripeCompany co;
  co.connect();
  auto voided = co.invoice(1000);
  auto voided_url = co.linked(voided);
  co.stripe.forget_calls();
  auto detail = co.ok("void_invoice", {{"id", voided}});
  EXPECT_EQ(detail["invoice"]["status"], "voided");
  // The address stays on the voided invoice although the link is off.
  EXPECT_EQ(detail["invoice"]["stripeLinkUrl"], voided_url);
  auto off = co.stripe.calls();
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].target, "/v1/payment_links/" + StripeCompany::link_id(voided_url));
  EXPECT_EQ(off[0].body, "active=false");

  // A refused turn-off is reported, and the void stands.
  auto refused = co.invoice(1000);
  co.linked(refused);
  co.stripe.answer(StripeRoute::update_link, StripeAnswer::error(404, "No such payment link"));
  EXPECT_EQ(co.invoke("void_invoice", {{"id", refused}}),
            err("The invoice was voided, but its Stripe payment link couldn't be turned off: Stripe said: No such "
                "payment link Turn it off in the Stripe Dashboard under Payment Links."));
  EXPECT_EQ(co.ok("get_invoice", {{"id", refused}})["invoice"]["status"], "voided");
  co.stripe.answer(StripeRoute::update_link, std::nullopt);

  // A payment turns off the links of the invoices it leaves paid up, only those; an element of
  // nothing for an unknown invoice, and Stripe out of reach, still answer the payment's id.
  auto settled = co.invoice(3000);
  auto partly = co.invoice(3000);
  auto settled_url = co.linked(settled);
  co.linked(partly);
  co.stripe.forget_calls();
  co.stripe.answer(StripeRoute::update_link, StripeAnswer::dropped());
  // 3000 of 3000 leaves nothing owing on settled, so its link goes; 1000 of 3000 leaves 2000 on
  // partly, whose link stays. Built by hand, as co.pay takes a single allocation.
  Json p = {{"customerId", co.maple},
            {"date", "2025-03-05"},
            {"accountId", co.accounts["1010"]},
            {"allocations", Json::array({{{"invoiceId", settled}, {"amountCents", 3000}},
                                         {{"invoiceId", partly}, {"amountCents", 1000}},
                                         {{"invoiceId", 987654}, {"amountCents", 0}}})}};
  auto paid = co.invoke("create_customer_payment", {{"payment", p}});
  ASSERT_TRUE(paid.contains("ok")) << paid;
  EXPECT_TRUE(paid["ok"].is_number_integer());
  off = co.stripe.calls();
  // A dropped request is still recorded by the fake, so the one attempt can be counted.
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].target, "/v1/payment_links/" + StripeCompany::link_id(settled_url));

  // A link id that isn't one Stripe would make reaches no other path.
  auto odd = co.invoice(500);
  co.linked(odd);
  co.stripe.answer(StripeRoute::update_link, std::nullopt);
  write_to_file(co.company_path(co.file),
                "UPDATE invoices SET stripe_link_id = '../../v1/charges?limit=1' WHERE id = " + std::to_string(odd));
  co.stripe.forget_calls();
  co.ok("void_invoice", {{"id", odd}});
  off = co.stripe.calls();
  ASSERT_EQ(off.size(), 1u);
  // The dots, slashes, ? and = of the stored id are all escaped, so it stays one path segment
  // under payment_links and can't add a query.
  EXPECT_EQ(off[0].target, "/v1/payment_links/%2E%2E%2F%2E%2E%2Fv1%2Fcharges%3Flimit%3D1");

  // Without a key nothing is contacted.
  auto unkeyed = co.invoice(500);
  // The link is made while the key is still there, so the void finds a stored link but no key to
  // turn it off with, and still succeeds.
  auto unkeyed_url = co.linked(unkeyed);
  co.ok("clear_stripe_key");
  co.stripe.forget_calls();
  EXPECT_EQ(co.ok("void_invoice", {{"id", unkeyed}})["invoice"]["stripeLinkUrl"], unkeyed_url);
  EXPECT_TRUE(co.stripe.calls().empty());
}
