#pragma once
// A running report total that refuses to overflow: the first overflow sticks and is reported
// when the total is read, so a block can be summed without a check after every line.
#include <cstdint>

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

}  // namespace reports
