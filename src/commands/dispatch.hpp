#pragma once
// The road of one command: from a name and an arguments text to a JSON answer.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app_paths.hpp"
#include "commands/app_state.hpp"
#include "commands/args.hpp"
#include "commands/module_helpers.hpp"
#include "commands/worker_pool.hpp"
#include "json.hpp"

namespace commands {

// What a command body is given from the shell, and the module its command needs.
struct Context {
  AppState& state;
  const AppPaths& paths;
  ModuleNeed module = ModuleNeed::none;
};

using Body = Result<Json> (*)(Context&, const Args&);

// Whether a body waits on an outside service (up to its time limit of minutes).
enum class Waits { no, outside };

// One entry of the command table. Each area's bodies file lists its own, sorted by name.
struct Command {
  std::string_view name;
  Body body;
  ModuleNeed module = ModuleNeed::none;
  Waits waits = Waits::no;
};

// The fixed table of commands, sorted by name.
std::span<const Command> command_table();
// Exact, case-sensitive match of the whole name.
const Command* find_command(std::string_view name);

// One answer: the result's JSON text, or the error's JSON string.
struct Answer {
  bool ok;
  std::string json;
};

// Runs one command body on the calling thread: reads its arguments and runs it.
Answer run_command(Context& context, const Command& command, std::string_view args_text);

std::string not_found_message(std::string_view name);

class Dispatcher {
public:
  Dispatcher(AppState& state, AppPaths paths, unsigned workers);

  using Reply = std::function<void(Answer)>;
  // Starts the command on a worker and answers true at once; false when the
  // name is not in the table (the caller answers with not_found_message).
  bool dispatch(std::string name, std::string args_text, Reply reply);

  Context& context() { return context_; }

private:
  AppPaths paths_;
  Context context_;
  WorkerPool pool_;
  // Bodies that wait on an outside service get threads of their own, so however many wait,
  // the other commands still find a free worker.
  WorkerPool outside_pool_{0, WorkerPool::Growth::on_demand};
};

}  // namespace commands
