#pragma once
// The GST/HST filing frequency and the filing periods of one fiscal year, with their due
// dates, statuses, live figures and the return filed for each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "gst_hst/returns.hpp"

namespace gst_hst {

// A live return as stored, with what has been paid on it (refunds negative).
struct FiledReturn {
  std::int64_t id = 0;
  std::string filed_date;
  Figures figures;
  std::int64_t instalments_cents = 0;
  std::int64_t balance_cents = 0;  // net − instalments: positive is owed to the CRA
  std::int64_t paid_cents = 0;
};

struct Period {
  std::string start;
  std::string end;
  std::string due_date;
  std::string status;  // "filed", "open", "due" or "overdue"
  Figures figures;     // from the books now, filed or not
  std::optional<FiledReturn> filed;
};

// "monthly", "quarterly" or "annual".
Result<std::string> frequency(db::Connection& conn);
Status set_frequency(db::Connection& conn, std::string_view frequency);

// The periods of the fiscal year that contains `date`, with statuses judged against `today`.
Result<std::vector<Period>> periods(db::Connection& conn, std::string_view date, std::string_view today);

Result<std::string> due_date(db::Connection& conn, std::string_view period_end, std::string_view frequency);

// The live return whose period starts on `start`, whatever its last day.
Result<std::optional<FiledReturn>> filed_for(db::Connection& conn, std::string_view start);

}  // namespace gst_hst
