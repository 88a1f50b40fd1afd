// Commands of Stripe: connecting the company's key, payment links and bringing in what was paid
// through them. Each needs the sales module, and none holds the lock while Stripe is asked.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "companies/details.hpp"
#include "sales/payment_links.hpp"
#include "sales/sales_json.hpp"
#include "sales/stripe.hpp"
#include "sales/stripe_settings.hpp"
#include "sales/stripe_sync.hpp"

namespace commands {
namespace {

// The step after a call to Stripe: in one hold of the lock, the company must still be the one
// remembered before the call, and the command's module on, before op runs.
template <class F>
auto after_stripe(Context& ctx, const std::optional<std::string>& remembered, F&& op)
    -> std::invoke_result_t<F, db::Connection&> {
  return ctx.state.with_slot([&](std::optional<OpenCompany>& slot) -> std::invoke_result_t<F, db::Connection&> {
    BEX_TRY(same_company(slot, remembered));
    if (!slot) return fail(Error::no_company());
    for (auto key : module_keys(ctx.module)) BEX_TRY(modules::require(slot->conn, key));
    return op(slot->conn);
  });
}

Result<Json> set_stripe_key(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto pasted, args.get<std::string>("key"));
  BEX_ASSIGN(auto key, sales::stripe::clean_key(pasted));
  const auto remembered = ctx.state.file();
  BEX_TRY(answer(ctx, [](db::Connection&) -> Status { return {}; }));
  BEX_TRY(sales::stripe::check_key(key));
  return to_answer(
      after_stripe(ctx, remembered, [&](db::Connection& conn) { return sales::settings::set_stripe_key(conn, key); }));
}

Result<Json> clear_stripe_key(Context& ctx, const Args&) {
  return answer(ctx, [](db::Connection& conn) { return sales::settings::set_stripe_key(conn, std::nullopt); });
}

struct LinkRequest {
  std::string key;
  std::string company;
  std::string number;
  std::int64_t amount_cents = 0;
};

Result<LinkRequest> link_request(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto key, sales::settings::stripe_key(conn));
  BEX_ASSIGN(auto company, companies::details(conn));
  BEX_ASSIGN(auto detail, sales::invoices::get(conn, id));
  const auto& invoice = detail.invoice;
  if (invoice.is_credit) return invalid("Payment links are for invoices, not credit notes.");
  if (invoice.status != "posted") return invalid("Post the invoice before adding a payment link.");
  if (invoice.balance_cents < 1) return invalid("Nothing is owing on this invoice.");
  return LinkRequest{std::move(key), company.name, invoice.invoice_number.value_or(""), invoice.balance_cents};
}

struct StoredAnswer {
  sales::invoices::StoredLink link;
  sales::invoices::InvoiceDetail detail;
};

// The new link is stored only while the invoice is still posted; the answer is read in the
// same hold, so it is this company's even if another is opened while the older link is turned off.
Result<Json> create_payment_link(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  const auto remembered = ctx.state.file();
  BEX_ASSIGN(auto request,
             with_module(ctx.state, ctx.module, [&](db::Connection& conn) { return link_request(conn, id); }));
  BEX_ASSIGN(auto link,
             sales::stripe::create_link(request.key, id, request.number, request.company, request.amount_cents));
  BEX_ASSIGN(auto stored, after_stripe(ctx, remembered, [&](db::Connection& conn) -> Result<StoredAnswer> {
               BEX_ASSIGN(auto kept, sales::invoices::store_payment_link(conn, id, link.id, link.url));
               if (!kept.stored) return StoredAnswer{kept, {}};
               BEX_ASSIGN(auto detail, sales::invoices::get(conn, id));
               return StoredAnswer{std::move(kept), std::move(detail)};
             }));
  if (!stored.link.stored) {
    // Voided while Stripe made the link: nobody should be able to pay it.
    (void)sales::stripe::deactivate_link(request.key, link.id);
    return invalid("Post the invoice before adding a payment link.");
  }
  if (stored.link.older) (void)sales::stripe::deactivate_link(request.key, *stored.link.older);
  return to_answer(stored.detail);
}

struct SyncStart {
  sales::settings::StripeSetup setup;
  std::vector<sales::stripe::LinkToCheck> links;
};

// One transaction per invoice: a sync that stops keeps what it recorded for earlier invoices.
Result<Json> sync_stripe_payments(Context& ctx, const Args&) {
  const auto remembered = ctx.state.file();
  BEX_ASSIGN(auto start, with_module(ctx.state, ctx.module, [](db::Connection& conn) -> Result<SyncStart> {
               BEX_ASSIGN(auto setup, sales::settings::stripe_setup(conn));
               BEX_ASSIGN(auto links, sales::stripe::links_to_check(conn));
               return SyncStart{std::move(setup), std::move(links)};
             }));
  sales::stripe::SyncResult result;
  for (const auto& link : start.links) {
    BEX_ASSIGN(auto payments, sales::stripe::completed_payments(start.setup.key, link.link_id));
    if (payments.empty()) continue;
    BEX_TRY(after_stripe(ctx, remembered, [&](db::Connection& conn) {
      return sales::stripe::record(conn, start.setup, link.invoice_id, payments, result);
    }));
  }
  return to_answer(result);
}

constexpr auto sales_module = ModuleNeed::sales;
constexpr auto outside = Waits::outside;

const Command listed[] = {
    {"clear_stripe_key", clear_stripe_key, sales_module},
    {"create_payment_link", create_payment_link, sales_module, outside},
    {"set_stripe_key", set_stripe_key, sales_module, outside},
    {"sync_stripe_payments", sync_stripe_payments, sales_module, outside},
};

}  // namespace

std::span<const Command> stripe_commands() { return listed; }

}  // namespace commands
