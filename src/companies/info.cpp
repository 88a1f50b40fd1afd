#include "companies/info.hpp"

#include "ledger/lock_date.hpp"
#include "modules/modules.hpp"

namespace companies {

Json to_json(const CompanyInfo& info) {
  Json out = Json::object();
  out["file"] = info.file;
  write_details(out, info.details);
  out["modules"] = info.modules;
  out["demo"] = info.demo;
  out["lockedThrough"] = info.locked_through ? Json(*info.locked_through) : Json(nullptr);
  out["setupDone"] = info.setup_done;
  out["accountantCopy"] = info.accountant_copy ? accountant::to_json(*info.accountant_copy) : Json(nullptr);
  return out;
}

Result<CompanyInfo> info(db::Connection& conn, std::string_view file_name) {
  CompanyInfo out;
  out.file = std::string(file_name);
  BEX_ASSIGN(out.details, details(conn));
  BEX_ASSIGN(out.modules, modules::enabled(conn));
  BEX_ASSIGN(auto demo, conn.query_int64("SELECT is_demo FROM company_info WHERE id = 1"));
  out.demo = demo == 1;
  BEX_ASSIGN(out.locked_through, ledger::locked_through(conn));
  BEX_ASSIGN(out.setup_done, setup_done(conn));
  BEX_ASSIGN(out.accountant_copy, accountant::copy_info(conn));
  return out;
}

}  // namespace companies
