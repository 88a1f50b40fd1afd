#pragma once
// The company details of row 1 of company_info, their checks, and the first-run setup flag.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace companies {

struct CompanyDetails {
  std::string name;
  std::optional<std::string> legal_name;
  std::optional<std::string> business_number;
  std::optional<std::string> gst_hst_number;
  std::optional<std::string> payroll_number;
  std::optional<std::string> provincial_registry_id;
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::optional<std::string> postal_code;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> website;
  std::uint32_t fiscal_year_start_month = 1;
  std::optional<std::string> business_structure;
};

// The sixteen keys of the details, in order, added to an object being written.
void write_details(Json& out, const CompanyDetails& details);
Json to_json(const CompanyDetails& details);
json_read::Read<void> read_record(const Json& value, CompanyDetails& details);

Result<CompanyDetails> details(db::Connection& conn);
// Checks and normalises, then saves; the first broken rule is the answer and nothing is written.
Result<CompanyDetails> update_details(db::Connection& conn, const CompanyDetails& details);
// The checks and normalisation alone.
Result<CompanyDetails> normalize(CompanyDetails details);
// Writes details that have passed normalize; answers them as stored.
Result<CompanyDetails> save_details(db::Connection& conn, CompanyDetails details);
// Renames the starter equity accounts 3000, 3100 and 3200 for a business structure,
// leaving any the user has named otherwise.
Status rename_equity_accounts(db::Connection& conn, const std::string& structure);

// The text without surrounding white space; empty becomes none.
std::optional<std::string> trimmed(const std::optional<std::string>& text);

Result<bool> setup_done(db::Connection& conn);
Status finish_setup(db::Connection& conn);

}  // namespace companies
