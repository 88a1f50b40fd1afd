// The command table: every name the pages may call, gathered from the areas' own lists.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "commands/dispatch.hpp"

namespace commands {
namespace {

// How many names the pages may call.
constexpr std::size_t command_count = 164;

// Every area's list must be sorted, and no name may stand twice in the table.
std::vector<Command> checked_table() {
  std::vector<Command> all;
  for (auto group : {shell_commands(), company_commands(), ledger_commands(), reconcile_commands(),
                     recurring_commands(), report_commands(), gst_hst_commands(), receivables_commands(),
                     sales_commands(), stripe_commands(), payables_commands(), inventory_commands(), payroll_commands(),
                     payroll_records_commands(), scanning_commands(),
                     std::span<const Command>(import_commands()), accountant_commands(), demo_commands()}) {
    auto out_of_order = std::adjacent_find(group.begin(), group.end(),
                                           [](const Command& a, const Command& b) { return a.name >= b.name; });
    if (out_of_order != group.end())
      throw std::logic_error("command list out of order at " + std::string(std::next(out_of_order)->name));
    all.insert(all.end(), group.begin(), group.end());
  }
  std::sort(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  auto twice =
      std::adjacent_find(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.name == b.name; });
  if (twice != all.end()) throw std::logic_error("command listed twice: " + std::string(twice->name));
  if (all.size() != command_count)
    throw std::logic_error("the command table holds " + std::to_string(all.size()) + " names, not " +
                           std::to_string(command_count));
  return all;
}

}  // namespace

std::span<const Command> command_table() {
  static const std::vector<Command> table = checked_table();
  return table;
}

}  // namespace commands
