// Commands of the imports from other programs: each previews a plan and imports the confirmed
// one, holding the company lock for the whole work, reading the files included.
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

// The Wave import is still to come.
Result<Json> unavailable(Context&, const Args& args) { return invalid(args.command() + " isn't available yet."); }

const Command listed[] = {
    {"quickbooks_import", quickbooks_import},
    {"quickbooks_preview", quickbooks_preview},
    {"wave_import", unavailable},
    {"wave_preview", unavailable},
};

}  // namespace

std::span<const Command> import_commands() { return listed; }

}  // namespace commands
