#include "commands/dispatch.hpp"

#include <algorithm>

namespace commands {

const Command* find_command(std::string_view name) {
  if (name.size() < 8 || name.size() > 31) return nullptr;
  auto table = command_table();
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const Command& c, std::string_view n) { return c.name < n; });
  if (it == table.end() || it->name != name) return nullptr;
  return &*it;
}

std::string not_found_message(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Answer run_command(Context& context, const Command& command, std::string_view args_text) {
  try {
    auto args = Args::parse(command.name, args_text);
    if (!args) return {false, args.error().to_json()};
    Context call{context.state, context.paths, command.module};
    auto result = command.body(call, *args);
    if (!result) return {false, result.error().to_json()};
    return {true, result->dump(-1, ' ', false, Json::error_handler_t::replace)};
  } catch (const std::exception& e) {
    return {false, Error::invalid(e.what()).to_json()};
  } catch (...) {
    return {false, Error::invalid("The command failed unexpectedly.").to_json()};
  }
}

Dispatcher::Dispatcher(AppState& state, AppPaths paths, unsigned workers)
    : paths_(std::move(paths)), context_{state, paths_}, pool_(workers) {}

bool Dispatcher::dispatch(std::string name, std::string args_text, Reply reply) {
  const Command* command = find_command(name);
  if (!command) return false;
  auto& pool = command->waits == Waits::outside ? outside_pool_ : pool_;
  pool.post([this, command, args = std::move(args_text), reply = std::move(reply)] {
    reply(run_command(context_, *command, args));
  });
  return true;
}

}  // namespace commands
