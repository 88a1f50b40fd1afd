// Commands of the QuickBooks import: the preview that proposes a plan and the import that
// carries it out. Both hold the company lock for their whole work, reading the files included.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "quickbooks/plan.hpp"

namespace commands {
namespace {

Result<Json> quickbooks_preview(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto files, args.get<quickbooks::ImportFiles>("files"));
  return answer(ctx, [&](db::Connection& conn) { return quickbooks::preview(conn, files); });
}

Result<Json> quickbooks_import(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto plan, args.get<quickbooks::Plan>("plan"));
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return answer(ctx, [&](db::Connection& conn) { return quickbooks::apply(conn, plan, today); });
}

const Command listed[] = {
    {"quickbooks_import", quickbooks_import},
    {"quickbooks_preview", quickbooks_preview},
};

}  // namespace

std::span<const Command> quickbooks_commands() { return listed; }

}  // namespace commands
