#include "commands/receivables_bodies.hpp"

#include "commands/module_helpers.hpp"
#include "sales/receivables_json.hpp"

namespace commands {

// Once the payment is committed the command answers its id whatever follows: the links to
// turn off come only from the allocations that were recorded, and a failure reading them is
// passed over, so a payment in the books is never reported as an error.
Result<Json> create_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto payment, args.get<sales::payments::PaymentInput>("payment"));
  std::vector<std::string> links_to_turn_off;
  BEX_ASSIGN(auto id, with_sales(ctx.state, [&](db::Connection& conn) -> Result<std::int64_t> {
               BEX_ASSIGN(auto payment_id, sales::payments::create(conn, payment));
               links_to_turn_off = sales::payments::links_paid_up_by(conn, payment_id);
               return payment_id;
             }));
  // The links are turned off at Stripe, with the lock released, once a Stripe key is saved.
  (void)links_to_turn_off;
  return Json(id);
}

Result<Json> get_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto detail, sales::payments::get(conn, id));
    return to_json(detail);
  });
}

Result<Json> list_customer_payments(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::optional<std::int64_t>>("customerId"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto payments, sales::payments::list(conn, customer_id));
    Json out = Json::array();
    for (const auto& payment : payments) out.push_back(to_json(payment));
    return out;
  });
}

// The detail is read in the same hold of the lock as the void, so it is this company's.
Result<Json> void_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(sales::payments::void_payment(conn, id));
    BEX_ASSIGN(auto detail, sales::payments::get(conn, id));
    return to_json(detail);
  });
}

Result<Json> create_customer_refund(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto refund, args.get<sales::payments::RefundInput>("refund"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, sales::payments::create_refund(conn, refund));
    return Json(id);
  });
}

Result<Json> receivables_aging(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto report, sales::aging::build(conn, as_of));
    return to_json(report);
  });
}

Result<Json> customer_statement(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::int64_t>("customerId"));
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto statement, sales::statements::build(conn, customer_id, from, to));
    return to_json(statement);
  });
}

Result<Json> create_opening_receivables(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto entries, args.get<std::vector<sales::invoices::OpeningBalance>>("entries"));
  return with_sales(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto ids, sales::invoices::create_opening(conn, account_id, entries));
    return Json(ids);
  });
}

}  // namespace commands
