// Commands of the GST/HST filings: frequency, periods, returns and payments. Each needs the
// sales_tax module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "gst_hst/gst_hst_json.hpp"

namespace commands {
namespace {

Result<Json> set_gst_hst_frequency(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto frequency, args.get<std::string>("frequency"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::set_frequency(conn, frequency); });
}

Result<Json> gst_hst_periods(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::string>("date"));
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return answer(ctx, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto frequency, gst_hst::frequency(conn));
    BEX_ASSIGN(auto periods, gst_hst::periods(conn, date, today));
    return Json::array({Json(frequency), to_answer(periods)});
  });
}

Result<Json> file_gst_hst_return(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<gst_hst::FileInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::file(conn, input); });
}

Result<Json> void_gst_hst_return(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::void_return(conn, id); });
}

Result<Json> record_gst_hst_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<gst_hst::PaymentInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::record_payment(conn, input); });
}

Result<Json> void_gst_hst_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::void_payment(conn, id); });
}

Result<Json> gst_hst_payments(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return gst_hst::payments(conn, from, to); });
}

constexpr auto tax = ModuleNeed::sales_tax;

const Command listed[] = {
    {"file_gst_hst_return", file_gst_hst_return, tax},
    {"gst_hst_payments", gst_hst_payments, tax},
    {"gst_hst_periods", gst_hst_periods, tax},
    {"record_gst_hst_payment", record_gst_hst_payment, tax},
    {"set_gst_hst_frequency", set_gst_hst_frequency, tax},
    {"void_gst_hst_payment", void_gst_hst_payment, tax},
    {"void_gst_hst_return", void_gst_hst_return, tax},
};

}  // namespace

std::span<const Command> gst_hst_commands() { return listed; }

}  // namespace commands
