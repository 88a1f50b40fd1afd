// Commands of receivables: customer payments and refunds, the aging, statements and opening
// receivables. Each needs the sales module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "sales/receivables_json.hpp"
#include "sales/stripe.hpp"
#include "sales/stripe_settings.hpp"

namespace commands {
namespace {

// Once the payment is committed the command answers its id whatever follows: the links to
// turn off come only from the allocations that were recorded, and a failure reading them, or
// turning them off at Stripe with the lock released, is passed over, so a payment in the books
// is never reported as an error.
Result<Json> create_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto payment, args.get<sales::payments::PaymentInput>("payment"));
  std::vector<std::string> links_to_turn_off;
  std::optional<std::string> key;
  BEX_ASSIGN(auto id, with_module(ctx.state, ctx.module, [&](db::Connection& conn) -> Result<std::int64_t> {
               BEX_ASSIGN(auto payment_id, sales::payments::create(conn, payment));
               links_to_turn_off = sales::payments::links_paid_up_by(conn, payment_id);
               if (!links_to_turn_off.empty())
                 if (auto stored = sales::settings::stripe_key(conn)) key = std::move(*stored);
               return payment_id;
             }));
  if (key)
    for (const auto& link : links_to_turn_off) (void)sales::stripe::deactivate_link(*key, link);
  return to_answer(id);
}

Result<Json> get_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return sales::payments::get(conn, id); });
}

Result<Json> list_customer_payments(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::optional<std::int64_t>>("customerId"));
  return answer(ctx, [&](db::Connection& conn) { return sales::payments::list(conn, customer_id); });
}

// The detail is read in the same hold of the lock as the void, so it is this company's.
Result<Json> void_customer_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) -> Result<sales::payments::PaymentDetail> {
    BEX_TRY(sales::payments::void_payment(conn, id));
    return sales::payments::get(conn, id);
  });
}

Result<Json> create_customer_refund(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto refund, args.get<sales::payments::RefundInput>("refund"));
  return answer(ctx, [&](db::Connection& conn) { return sales::payments::create_refund(conn, refund); });
}

Result<Json> receivables_aging(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return answer(ctx, [&](db::Connection& conn) { return sales::aging::build(conn, as_of); });
}

Result<Json> customer_statement(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto customer_id, args.get<std::int64_t>("customerId"));
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return sales::statements::build(conn, customer_id, from, to); });
}

Result<Json> create_opening_receivables(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto entries, args.get<std::vector<sales::invoices::OpeningBalance>>("entries"));
  return answer(ctx, [&](db::Connection& conn) { return sales::invoices::create_opening(conn, account_id, entries); });
}

constexpr auto sales_module = ModuleNeed::sales;

const Command listed[] = {
    {"create_customer_payment", create_customer_payment, sales_module, Waits::outside},
    {"create_customer_refund", create_customer_refund, sales_module},
    {"create_opening_receivables", create_opening_receivables, sales_module},
    {"customer_statement", customer_statement, sales_module},
    {"get_customer_payment", get_customer_payment, sales_module},
    {"list_customer_payments", list_customer_payments, sales_module},
    {"receivables_aging", receivables_aging, sales_module},
    {"void_customer_payment", void_customer_payment, sales_module},
};

}  // namespace

std::span<const Command> receivables_commands() { return listed; }

}  // namespace commands
