#include "commands/sales_bodies.hpp"

#include "commands/module_helpers.hpp"
#include "sales/sales_json.hpp"

namespace commands {
namespace {

template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

Result<Json> save_customer(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer, args.get<sales::customers::Customer>("customer"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, sales::customers::save(conn, customer));
    return Json(id);
  });
}

Result<Json> get_customer(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto customer, sales::customers::get(conn, id));
    return to_json(customer);
  });
}

Result<Json> list_customers(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto customers, sales::customers::list(conn, today));
    return json_list(customers);
  });
}

Result<Json> customer_open_items(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::int64_t>("customerId"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto items, sales::allocations::open_items(conn, sales::allocations::no_date_limit, customer_id));
    return json_list(items);
  });
}

Result<Json> invoice_settings(Context& ctx, const Args&) {
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto settings, sales::settings::get(conn));
    return to_json(settings);
  });
}

Result<Json> save_invoice_settings(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<sales::settings::InvoiceSettingsInput>("settings"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto settings, sales::settings::save(conn, input));
    return to_json(settings);
  });
}

Result<Json> save_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto invoice, args.get<sales::invoices::InvoiceInput>("invoice"));
  BEX_ASSIGN(auto post, args.get<bool>("post"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, sales::invoices::save(conn, invoice, post));
    return Json(id);
  });
}

Result<Json> get_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto detail, sales::invoices::get(conn, id));
    return to_json(detail);
  });
}

Result<Json> list_invoices(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::optional<std::int64_t>>("customerId"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto invoices, sales::invoices::list(conn, customer_id));
    return json_list(invoices);
  });
}

// The detail is read in the same hold of the lock as the void, so it is this company's.
Result<Json> void_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(sales::invoices::void_invoice(conn, id));
    BEX_ASSIGN(auto detail, sales::invoices::get(conn, id));
    return to_json(detail);
  });
}

Result<Json> delete_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(sales::invoices::delete_draft(conn, id));
    return Json(nullptr);
  });
}

Result<Json> apply_customer_credit(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<sales::allocations::ApplyInput>("input"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(sales::allocations::apply_to_invoices(conn, input));
    return Json(nullptr);
  });
}

Result<Json> remove_ar_allocation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(sales::allocations::remove(conn, id));
    return Json(nullptr);
  });
}

}  // namespace commands
