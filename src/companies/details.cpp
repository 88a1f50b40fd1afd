#include "companies/details.hpp"

#include <algorithm>
#include <array>

#include "text/unicode.hpp"

namespace companies {
namespace {

constexpr std::array<std::string_view, 13> province_codes = {"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                                             "NU", "ON", "PE", "QC", "SK", "YT"};
constexpr std::array<std::string_view, 3> structures = {"corporation", "sole_proprietorship", "partnership"};

struct EquityNames {
  std::string_view number;
  std::string_view starter;
  std::string_view corporation;
  std::string_view sole_proprietorship;
  std::string_view partnership;

  std::string_view for_structure(std::string_view structure) const {
    if (structure == "sole_proprietorship") return sole_proprietorship;
    if (structure == "partnership") return partnership;
    return corporation;
  }
  bool is_ours(std::string_view name) const {
    return name == starter || name == corporation || name == sole_proprietorship || name == partnership;
  }
};

constexpr EquityNames equity_names[] = {
    {"3000", "Owner's Capital / Share Capital", "Share Capital", "Owner's Capital", "Partners' Capital"},
    {"3100", "Retained Earnings", "Retained Earnings", "Owner's Equity (Earlier Years)",
     "Partners' Equity (Earlier Years)"},
    {"3200", "Owner's Drawings / Dividends", "Dividends", "Owner's Drawings", "Partners' Drawings"},
};

std::optional<std::string> compact(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string out = text::compact_upper(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// A program account: 9 digits, the two program letters, 4 digits.
bool is_program_account(std::string_view text, std::string_view program) {
  return text.size() == 15 && all_digits(text.substr(0, 9)) && text.substr(9, 2) == program &&
         all_digits(text.substr(11));
}

Status check_program_account(const std::optional<std::string>& account, const std::optional<std::string>& bn,
                             std::string_view program, std::string_view label) {
  if (!account) return {};
  if (!is_program_account(*account, program))
    return invalid(std::string(label) + " account must look like 123456789" + std::string(program) +
                   "0001 (your business number, " + std::string(program) + ", then 4 digits).");
  if (bn && account->substr(0, 9) != *bn)
    return invalid(std::string(label) + " account must start with your business number.");
  return {};
}

bool email_looks_right(std::string_view email) {
  if (text::contains_white_space(email)) return false;
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  return email.find('.', at + 1) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string out = text::trim_white_space(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

void write_details(Json& out, const CompanyDetails& d) {
  auto optional = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  out["name"] = d.name;
  out["legalName"] = optional(d.legal_name);
  out["businessNumber"] = optional(d.business_number);
  out["gstHstNumber"] = optional(d.gst_hst_number);
  out["payrollNumber"] = optional(d.payroll_number);
  out["provincialRegistryId"] = optional(d.provincial_registry_id);
  out["addressLine1"] = optional(d.address_line1);
  out["addressLine2"] = optional(d.address_line2);
  out["city"] = optional(d.city);
  out["province"] = optional(d.province);
  out["postalCode"] = optional(d.postal_code);
  out["phone"] = optional(d.phone);
  out["email"] = optional(d.email);
  out["website"] = optional(d.website);
  out["fiscalYearStartMonth"] = d.fiscal_year_start_month;
  out["businessStructure"] = optional(d.business_structure);
}

Json to_json(const CompanyDetails& details) {
  Json out = Json::object();
  write_details(out, details);
  return out;
}

json_read::Read<void> read_record(const Json& value, CompanyDetails& d) {
  return json_read::Fields(value, "struct CompanyDetails")
      .get("name", d.name)
      .get("legalName", d.legal_name)
      .get("businessNumber", d.business_number)
      .get("gstHstNumber", d.gst_hst_number)
      .get("payrollNumber", d.payroll_number)
      .get("provincialRegistryId", d.provincial_registry_id)
      .get("addressLine1", d.address_line1)
      .get("addressLine2", d.address_line2)
      .get("city", d.city)
      .get("province", d.province)
      .get("postalCode", d.postal_code)
      .get("phone", d.phone)
      .get("email", d.email)
      .get("website", d.website)
      .get("fiscalYearStartMonth", d.fiscal_year_start_month)
      .get("businessStructure", d.business_structure)
      .done();
}

Result<CompanyDetails> details(db::Connection& conn) {
  BEX_ASSIGN(auto stmt,
             conn.prepare("SELECT name, legal_name, business_number, gst_hst_number, payroll_number, "
                          "provincial_registry_id, address_line1, address_line2, city, province, postal_code, "
                          "phone, email, website, fiscal_year_start_month, business_structure "
                          "FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  if (!row) return invalid("This file is missing its company details.");
  CompanyDetails d;
  d.name = stmt.text(0);
  d.legal_name = stmt.optional_text(1);
  d.business_number = stmt.optional_text(2);
  d.gst_hst_number = stmt.optional_text(3);
  d.payroll_number = stmt.optional_text(4);
  d.provincial_registry_id = stmt.optional_text(5);
  d.address_line1 = stmt.optional_text(6);
  d.address_line2 = stmt.optional_text(7);
  d.city = stmt.optional_text(8);
  d.province = stmt.optional_text(9);
  d.postal_code = stmt.optional_text(10);
  d.phone = stmt.optional_text(11);
  d.email = stmt.optional_text(12);
  d.website = stmt.optional_text(13);
  std::int64_t month = stmt.int64(14);
  if (month < 0 || month > static_cast<std::int64_t>(UINT32_MAX))
    return fail(Error::database("out of range integral type conversion attempted"));
  d.fiscal_year_start_month = static_cast<std::uint32_t>(month);
  d.business_structure = stmt.optional_text(15);
  return d;
}

Result<CompanyDetails> normalize(CompanyDetails d) {
  d.name = text::trim_white_space(d.name);
  if (d.name.empty()) return invalid("Company name is required.");
  if (d.fiscal_year_start_month < 1 || d.fiscal_year_start_month > 12)
    return invalid("Fiscal year start month must be 1-12.");

  d.business_number = compact(d.business_number);
  if (d.business_number && (d.business_number->size() != 9 || !all_digits(*d.business_number)))
    return invalid("Business number must be 9 digits.");

  d.gst_hst_number = compact(d.gst_hst_number);
  d.payroll_number = compact(d.payroll_number);
  BEX_TRY(check_program_account(d.gst_hst_number, d.business_number, "RT", "GST/HST"));
  BEX_TRY(check_program_account(d.payroll_number, d.business_number, "RP", "Payroll"));

  if (d.business_structure &&
      std::find(structures.begin(), structures.end(), *d.business_structure) == structures.end())
    return invalid("Choose corporation, sole proprietorship or partnership.");

  d.province = compact(d.province);
  if (d.province && std::find(province_codes.begin(), province_codes.end(), *d.province) == province_codes.end())
    return invalid("Choose a province or territory from the list.");

  d.postal_code = compact(d.postal_code);
  if (d.postal_code) {
    const std::string& p = *d.postal_code;
    if (p.size() != 6 || !is_letter(p[0]) || !is_digit(p[1]) || !is_letter(p[2]) || !is_digit(p[3]) ||
        !is_letter(p[4]) || !is_digit(p[5]))
      return invalid("Postal code must look like A1A 1A1.");
  }

  d.email = trimmed(d.email);
  if (d.email && !email_looks_right(*d.email)) return invalid("Email address doesn't look right.");

  d.legal_name = trimmed(d.legal_name);
  d.provincial_registry_id = trimmed(d.provincial_registry_id);
  d.address_line1 = trimmed(d.address_line1);
  d.address_line2 = trimmed(d.address_line2);
  d.city = trimmed(d.city);
  d.phone = trimmed(d.phone);
  d.website = trimmed(d.website);

  if (d.postal_code) *d.postal_code = d.postal_code->substr(0, 3) + " " + d.postal_code->substr(3);
  return d;
}

Result<CompanyDetails> update_details(db::Connection& conn, const CompanyDetails& details) {
  BEX_ASSIGN(auto normalized, normalize(details));
  return save_details(conn, std::move(normalized));
}

Status rename_equity_accounts(db::Connection& conn, const std::string& structure) {
  for (const auto& row : equity_names) {
    BEX_ASSIGN(auto stmt, conn.query("SELECT name FROM accounts WHERE number = ?1", row.number));
    BEX_ASSIGN(bool found, stmt.step());
    if (!found) continue;
    std::string current = stmt.text(0);
    if (!row.is_ours(current)) continue;
    BEX_TRY(conn.execute("UPDATE accounts SET name = ?1 WHERE number = ?2", row.for_structure(structure), row.number));
  }
  return {};
}

Result<CompanyDetails> save_details(db::Connection& conn, CompanyDetails d) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT business_structure FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  if (!row) return fail(db::Connection::no_rows());
  std::optional<std::string> stored = stmt.optional_text(0);
  if (!d.business_structure) {
    d.business_structure = stored;
  } else if (d.business_structure != stored) {
    BEX_TRY(rename_equity_accounts(conn, *d.business_structure));
  }
  BEX_TRY(conn.execute(
      "UPDATE company_info SET name = ?1, legal_name = ?2, business_number = ?3, gst_hst_number = ?4, "
      "payroll_number = ?5, provincial_registry_id = ?6, address_line1 = ?7, address_line2 = ?8, city = ?9, "
      "province = ?10, postal_code = ?11, phone = ?12, email = ?13, website = ?14, fiscal_year_start_month = ?15, "
      "business_structure = ?16 WHERE id = 1",
      d.name, d.legal_name, d.business_number, d.gst_hst_number, d.payroll_number, d.provincial_registry_id,
      d.address_line1, d.address_line2, d.city, d.province, d.postal_code, d.phone, d.email, d.website,
      d.fiscal_year_start_month, d.business_structure));
  return d;
}

Result<bool> setup_done(db::Connection& conn) {
  BEX_ASSIGN(auto flag, conn.query_int64("SELECT setup_done FROM company_info WHERE id = 1"));
  return flag == 1;
}

Status finish_setup(db::Connection& conn) {
  BEX_TRY(conn.execute("UPDATE company_info SET setup_done = 1 WHERE id = 1"));
  return {};
}

}  // namespace companies
