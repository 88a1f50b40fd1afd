#include "commands/gst_hst_bodies.hpp"

#include "gst_hst/gst_hst_json.hpp"
#include "commands/module_helpers.hpp"

namespace commands {

Result<Json> set_gst_hst_frequency(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto frequency, args.get<std::string>("frequency"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(gst_hst::set_frequency(conn, frequency));
    return Json(nullptr);
  });
}

Result<Json> gst_hst_periods(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::string>("date"));
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto frequency, gst_hst::frequency(conn));
    BEX_ASSIGN(auto periods, gst_hst::periods(conn, date, today));
    Json listed = Json::array();
    for (const auto& period : periods) listed.push_back(gst_hst::to_json(period));
    return Json::array({Json(frequency), std::move(listed)});
  });
}

Result<Json> file_gst_hst_return(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<gst_hst::FileInput>("input"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, gst_hst::file(conn, input));
    return Json(id);
  });
}

Result<Json> void_gst_hst_return(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(gst_hst::void_return(conn, id));
    return Json(nullptr);
  });
}

Result<Json> record_gst_hst_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<gst_hst::PaymentInput>("input"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, gst_hst::record_payment(conn, input));
    return Json(id);
  });
}

Result<Json> void_gst_hst_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(gst_hst::void_payment(conn, id));
    return Json(nullptr);
  });
}

Result<Json> gst_hst_payments(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return with_sales_tax(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto payments, gst_hst::payments(conn, from, to));
    Json listed = Json::array();
    for (const auto& payment : payments) listed.push_back(gst_hst::to_json(payment));
    return listed;
  });
}

}  // namespace commands
