#pragma once
// The sample books of the demo company: about a hundred days of a small Halifax shop, ending
// today, made through the same save and post functions as a user's own work.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace demo {

// The shop's made-up street address; the rent bills name it in short form.
inline constexpr std::string_view street_number = "1720";
inline constexpr std::string_view street_name = "Wharfside";

// The local date n days from today, from SQLite's clock ("-100 days", "+0 days", "+5 days").
Result<std::string> day(db::Connection& conn, std::int64_t n);

// One line of a sample journal entry: account number, debit cents, credit cents.
struct Triple {
  std::string_view account;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

// Posts one manual entry with undescribed lines.
Status je(db::Connection& conn, const std::string& date, std::string_view memo, const std::vector<Triple>& lines);

// Fills a new demo file. A pay run or the remittance that fails is passed over with nothing
// written; any other failure ends the seed, and the caller discards the file.
Status seed(db::Connection& conn);

}  // namespace demo
