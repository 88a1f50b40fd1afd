// Commands of the imports from other programs: each previews a plan and imports the confirmed
// one, holding the company lock for the whole work, reading the files included.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "quickbooks/plan.hpp"
#include "wave/plan.hpp"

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

Result<Json> wave_preview(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  return answer(ctx, [&](db::Connection& conn) { return wave::preview(conn, path); });
}

Result<Json> wave_import(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto plan, args.get<wave::Plan>("plan"));
  return answer(ctx, [&](db::Connection& conn) { return wave::apply(conn, plan); });
}

const Command listed[] = {
    {"quickbooks_import", quickbooks_import},
    {"quickbooks_preview", quickbooks_preview},
    {"wave_import", wave_import},
    {"wave_preview", wave_preview},
};

}  // namespace

std::span<const Command> import_commands() { return listed; }

}  // namespace commands
