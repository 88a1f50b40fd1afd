// Commands of sales and receivables: customers, open items, invoice settings, invoices and
// credit notes, applications. Each needs the sales module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "sales/sales_json.hpp"
#include "sales/stripe.hpp"
#include "sales/stripe_settings.hpp"

namespace commands {
namespace {

using sales::invoices::InvoiceDetail;

Result<Json> save_customer(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer, args.get<sales::customers::Customer>("customer"));
  return answer(ctx, [&](db::Connection& conn) { return sales::customers::save(conn, customer); });
}

Result<Json> get_customer(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return sales::customers::get(conn, id); });
}

Result<Json> list_customers(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return answer(ctx, [&](db::Connection& conn) { return sales::customers::list(conn, today); });
}

Result<Json> customer_open_items(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::int64_t>("customerId"));
  return answer(ctx, [&](db::Connection& conn) {
    return sales::allocations::open_items(conn, sales::allocations::no_date_limit, customer_id);
  });
}

Result<Json> invoice_settings(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return sales::settings::get(conn); });
}

Result<Json> save_invoice_settings(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<sales::settings::InvoiceSettingsInput>("settings"));
  return answer(ctx, [&](db::Connection& conn) { return sales::settings::save(conn, input); });
}

Result<Json> save_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto invoice, args.get<sales::invoices::InvoiceInput>("invoice"));
  BEX_ASSIGN(auto post, args.get<bool>("post"));
  return answer(ctx, [&](db::Connection& conn) { return sales::invoices::save(conn, invoice, post); });
}

Result<Json> get_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return sales::invoices::get(conn, id); });
}

Result<Json> list_invoices(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::optional<std::int64_t>>("customerId"));
  return answer(ctx, [&](db::Connection& conn) { return sales::invoices::list(conn, customer_id); });
}

// The detail is read in the same hold of the lock as the void, so it is this company's. The
// void stands even when its payment link can't be turned off afterwards.
Result<Json> void_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  std::optional<std::string> link, key;
  BEX_ASSIGN(auto detail, with_module(ctx.state, ctx.module, [&](db::Connection& conn) -> Result<InvoiceDetail> {
               BEX_ASSIGN(link, sales::invoices::void_invoice(conn, id));
               if (link)
                 if (auto stored = sales::settings::stripe_key(conn)) key = std::move(*stored);
               return sales::invoices::get(conn, id);
             }));
  if (link && key)
    if (auto off = sales::stripe::deactivate_link(*key, *link); !off)
      return invalid("The invoice was voided, but its Stripe payment link couldn't be turned off: " +
                     off.error().message() + " Turn it off in the Stripe Dashboard under Payment Links.");
  return to_answer(detail);
}

Result<Json> delete_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return sales::invoices::delete_draft(conn, id); });
}

Result<Json> apply_customer_credit(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<sales::allocations::ApplyInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return sales::allocations::apply_to_invoices(conn, input); });
}

Result<Json> remove_ar_allocation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return sales::allocations::remove(conn, id); });
}

constexpr auto sales_module = ModuleNeed::sales;

const Command listed[] = {
    {"apply_customer_credit", apply_customer_credit, sales_module},
    {"customer_open_items", customer_open_items, sales_module},
    {"delete_invoice", delete_invoice, sales_module},
    {"get_customer", get_customer, sales_module},
    {"get_invoice", get_invoice, sales_module},
    {"invoice_settings", invoice_settings, sales_module},
    {"list_customers", list_customers, sales_module},
    {"list_invoices", list_invoices, sales_module},
    {"remove_ar_allocation", remove_ar_allocation, sales_module},
    {"save_customer", save_customer, sales_module},
    {"save_invoice", save_invoice, sales_module},
    {"save_invoice_settings", save_invoice_settings, sales_module},
    {"void_invoice", void_invoice, sales_module, Waits::outside},
};

}  // namespace

std::span<const Command> sales_commands() { return listed; }

}  // namespace commands
