#pragma once
// What the company owes each vendor on a date, by age, beside the balance of Accounts Payable.
#include <string_view>

#include "reports/aging.hpp"

namespace payables::aging {

// The shared report, written with the vendors' keys.
struct AgingReport {
  ::reports::aging::Report report;
};

// Refuses a date that isn't YYYY-MM-DD; reads only.
Result<AgingReport> build(db::Connection& conn, std::string_view as_of);

}  // namespace payables::aging
