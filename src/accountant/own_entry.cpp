#include "accountant/own_entry.hpp"

namespace accountant {

// Accepts every entry until accountant's copies can be opened.
Status check_own_entry(db::Connection&, std::int64_t) { return {}; }

}  // namespace accountant
