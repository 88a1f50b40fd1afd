// Commands of the demo company: opening it (built when missing) and making it afresh.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "commands/open_company.hpp"
#include "demo/demo.hpp"

namespace commands {
namespace {

constexpr std::string_view only_demo = "Only the demo company can be reset.";

Result<Json> open_demo(Context& ctx, const Args&) {
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_TRY(demo::create_if_missing(folder));
  return to_answer(open_company(ctx.paths, ctx.state, demo::file_name));
}

Result<Json> reset_demo(Context& ctx, const Args&) {
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  // The check and the take-out are one hold of the lock, so the company checked is the one
  // closed. Only the demo's own file is thrown away: a restored backup or an accountant's copy
  // of the demo carries the flag under another name, and demo.sqlite may then be anyone's.
  BEX_TRY(ctx.state.with_slot([](std::optional<OpenCompany>& slot) -> Status {
    if (!slot || slot->file != demo::file_name) return invalid(only_demo);
    BEX_ASSIGN(bool flagged, demo::is_demo(slot->conn));
    if (!flagged) return invalid(only_demo);
    slot.reset();
    return {};
  }));
  BEX_TRY(demo::create(folder));
  return to_answer(open_company(ctx.paths, ctx.state, demo::file_name));
}

const Command listed[] = {
    {"open_demo", open_demo},
    {"reset_demo", reset_demo},
};

}  // namespace

std::span<const Command> demo_commands() { return listed; }

}  // namespace commands
