#pragma once
// A running report total that refuses to overflow: the first overflow sticks and is reported
// when the total is read, so a block can be summed without a check after every line.
#include <cstdint>

#include "db/sqlite.hpp"
#include "money.hpp"

namespace reports {

class Total {
public:
  Total& operator+=(std::int64_t v) {
    if (ok_ && __builtin_add_overflow(sum_, v, &sum_)) ok_ = false;
    return *this;
  }
  Total& operator-=(std::int64_t v) {
    if (ok_ && __builtin_sub_overflow(sum_, v, &sum_)) ok_ = false;
    return *this;
  }
  Result<std::int64_t> value() const {
    if (!ok_) return fail(money::too_large());
    return sum_;
  }

private:
  std::int64_t sum_ = 0;
  bool ok_ = true;
};

// Steps a report query. SQLite's SUM refuses to overflow with its own "integer overflow";
// a report says it the way every other total does.
inline Result<bool> step_row(db::Statement& stmt) {
  auto row = stmt.step();
  if (!row && row.error().message() == "integer overflow") return fail(money::too_large());
  return row;
}

}  // namespace reports
