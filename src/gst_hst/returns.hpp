#pragma once
// GST/HST returns: the figures of a period worked out from the journal lines on the tax codes'
// accounts, filing a return with its entry into GST/HST Payable, and voiding it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"

namespace gst_hst {

// The return's lines 101, 103, 106 and 109, in cents.
struct Figures {
  std::int64_t sales_cents = 0;      // line 101
  std::int64_t collected_cents = 0;  // line 103
  std::int64_t itc_cents = 0;        // line 106
  std::int64_t net_cents = 0;        // line 109: collected − input tax credits
};

struct FileInput {
  std::string period_start;
  std::string period_end;
  std::string filed_date;
  std::int64_t instalments_cents = 0;  // line 110
};

// The accounts that make up lines 103 and 106. An account that is both a collected and a
// paid account is listed only as collected, so its activity counts once.
struct TaxAccounts {
  std::vector<std::int64_t> collected;
  std::vector<std::int64_t> paid;
};

// (account id, credits − debits in the period), one pair per given account, zeros included.
using Activity = std::vector<std::pair<std::int64_t, std::int64_t>>;

Result<TaxAccounts> tax_accounts(db::Connection& conn);

// Leaves out the filing entries and their reversals, so filing or voiding a return never
// changes the figures of any period.
Result<Activity> activity(db::Connection& conn, const std::vector<std::int64_t>& accounts, std::string_view start,
                          std::string_view end);

Result<Figures> figures(db::Connection& conn, std::string_view start, std::string_view end);

// Stores the return and posts its entry on the period's last day (none for a nil return).
// Opens and commits its own transaction; answers the return's id.
Result<std::int64_t> file(db::Connection& conn, const FileInput& input);

// Posts the reversal of the return's entry; refused while a live payment points to it.
// Opens and commits its own transaction.
Status void_return(db::Connection& conn, std::int64_t return_id);

}  // namespace gst_hst
