#include "tax/tax_codes.hpp"

#include "db/connection.hpp"

namespace tax {
namespace {

constexpr std::string_view rate_on_date =
    "(SELECT rate_basis_points FROM tax_rates r WHERE r.tax_code_id = c.id AND r.effective_from <= ?1 "
    "ORDER BY r.effective_from DESC LIMIT 1)";

// A company without a province counts as Nova Scotia.
std::string_view default_code(std::string_view province) {
  if (province == "NS") return "HST-NS";
  if (province == "ON") return "HST-ON";
  if (province == "NB" || province == "NL" || province == "PE") return "HST-15";
  return "GST";
}

}  // namespace

Result<std::vector<TaxCode>> list_codes(db::Connection& conn, std::string_view date) {
  BEX_TRY(db::require_date(conn, date));
  BEX_ASSIGN(auto province, conn.query_optional_text("SELECT coalesce(province, 'NS') FROM company_info WHERE id = 1"));
  const std::string_view chosen = default_code(province ? std::string_view(*province) : "NS");
  BEX_ASSIGN(auto rows, conn.query("SELECT c.id, c.code, c.name, coalesce(" + std::string(rate_on_date) +
                                       ", 0) FROM tax_codes c ORDER BY c.id",
                                   date));
  return rows.collect([&](db::Statement& row) {
    TaxCode code{row.int64(0), row.text(1), row.text(2), row.int64(3), false};
    code.is_default = code.code == chosen;
    return code;
  });
}

Result<std::pair<std::int64_t, std::optional<std::int64_t>>> rate_and_account(db::Connection& conn,
                                                                              std::int64_t tax_code_id,
                                                                              std::string_view date, Side side) {
  const std::string account_column = side == Side::Collected ? "collected_account_id" : "paid_account_id";
  BEX_ASSIGN(auto found, conn.query("SELECT c.code, c." + account_column + ", " + std::string(rate_on_date) +
                                        " FROM tax_codes c WHERE c.id = ?2",
                                    date, tax_code_id));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return invalid("Choose a tax code.");
  if (found.is_null(2)) return invalid(found.text(0) + " has no rate in effect on " + std::string(date) + ".");
  return std::pair{found.int64(2), found.optional_int64(1)};
}

}  // namespace tax
