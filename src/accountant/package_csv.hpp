#pragma once
// The CSV files of an accountant package: a trial balance and a general ledger, in the bytes
// Excel opens as UTF-8 (byte-order mark, CRLF after every row).
#include <cstdint>
#include <string>
#include <vector>

#include "error.hpp"
#include "reports/general_ledger.hpp"
#include "reports/trial_balance.hpp"

namespace accountant {

using CsvRow = std::vector<std::string>;

// "1234.56", "-0.05": no currency sign, no thousands separators.
std::string money_text(std::int64_t cents);

// Quotes only the fields that need it; rows may differ in length.
Result<std::string> csv_bytes(std::vector<CsvRow> rows);

Result<std::string> trial_balance_csv(const reports::TrialBalance& balance);
Result<std::string> ledger_csv(const std::vector<reports::LedgerAccount>& accounts);

}  // namespace accountant
