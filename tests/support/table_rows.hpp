#pragma once
// Every row of every table of a company file, as text: for showing that an operation left the
// books exactly as they were.
#include <map>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace testing_support {

using TableRows = std::map<std::string, std::vector<std::string>>;

TableRows all_rows(db::Connection& conn);

}  // namespace testing_support
