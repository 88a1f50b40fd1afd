#include "reports/trial_balance.hpp"

#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "reports/checked.hpp"

namespace reports {

// One pass over the lines up to `asOf`, split at the fiscal-year start: balance-sheet accounts
// take all their lines, income-statement accounts the current year's, and the income lines
// before the split are the earlier years' earnings.
Result<TrialBalance> trial_balance(db::Connection& conn, std::string_view as_of) {
  BEX_TRY(db::require_date(conn, as_of));
  TrialBalance out;
  out.as_of = std::string(as_of);
  BEX_ASSIGN(auto month, fiscal_year_start_month(conn));
  out.fiscal_year_start = fiscal_year_start(as_of, month);
  BEX_ASSIGN(auto totals, account_totals(conn, books_start, as_of, out.fiscal_year_start));

  money::Sum debits, credits, prior_earnings;
  for (auto& account : totals) {
    std::int64_t net = account.net;
    if (ledger::is_income_type(account.type)) {
      prior_earnings -= account.before_split;
      BEX_ASSIGN(net, money::sub(account.net, account.before_split));
    }
    if (net == 0) continue;
    TrialBalanceLine line{account.account_id, std::move(account.number), std::move(account.name),
                          std::move(account.type), std::move(account.gifi_code)};
    if (net > 0) {
      line.debit_cents = net;
      debits += net;
    } else {
      BEX_ASSIGN(line.credit_cents, money::mul(-1, net));
      credits += line.credit_cents;
    }
    out.lines.push_back(std::move(line));
  }

  BEX_ASSIGN(out.prior_years_earnings_cents, prior_earnings.value());
  if (out.prior_years_earnings_cents < 0) {
    BEX_ASSIGN(auto loss, money::mul(-1, out.prior_years_earnings_cents));
    debits += loss;
  } else {
    credits += out.prior_years_earnings_cents;
  }
  BEX_ASSIGN(out.total_debit_cents, debits.value());
  BEX_ASSIGN(out.total_credit_cents, credits.value());
  return out;
}

Json to_json(const TrialBalance& balance) {
  Json lines = Json::array();
  for (const auto& line : balance.lines)
    lines.push_back(Json{{"accountId", line.account_id},
                         {"number", line.number},
                         {"name", line.name},
                         {"type", line.type},
                         {"gifiCode", line.gifi_code ? Json(*line.gifi_code) : Json(nullptr)},
                         {"debitCents", line.debit_cents},
                         {"creditCents", line.credit_cents}});
  return Json{{"asOf", balance.as_of},
              {"fiscalYearStart", balance.fiscal_year_start},
              {"lines", std::move(lines)},
              {"priorYearsEarningsCents", balance.prior_years_earnings_cents},
              {"totalDebitCents", balance.total_debit_cents},
              {"totalCreditCents", balance.total_credit_cents}};
}

}  // namespace reports
