#pragma once
// The T2125 lines each income or expense type may be set to, in form order. The 21 expense
// lines are the expense lines of the statement, 9270 (other expenses) last.
#include <span>
#include <string_view>

namespace t2125 {

// Empty for a type that has no T2125 lines (the balance-sheet types).
std::span<const std::string_view> lines_for_type(std::string_view type);

bool is_expense_line(std::string_view line);

}  // namespace t2125
