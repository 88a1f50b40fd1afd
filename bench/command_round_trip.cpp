// One command call through the dispatcher: look the name up, read the arguments, take the
// AppState lock, produce a trivial result and write it as JSON.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "commands/dispatch.hpp"

namespace {

constexpr const char* args_text = R"({"unread": {"name": "Acme", "lines": [1, 2, 3]}})";

// The whole road, including the hop to a worker thread and back.
void BM_DispatchRoundTrip(benchmark::State& state) {
  commands::AppState app;
  commands::Dispatcher dispatcher(app, AppPaths::fixed("/nonexistent", std::nullopt), 4);
  std::mutex mutex;
  std::condition_variable answered;
  for (auto _ : state) {
    bool done = false;
    commands::Answer answer;
    dispatcher.dispatch("close_company", args_text, [&](commands::Answer a) {
      std::lock_guard lock(mutex);
      answer = std::move(a);
      done = true;
      answered.notify_one();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return done; });
    benchmark::DoNotOptimize(answer.json);
  }
}
BENCHMARK(BM_DispatchRoundTrip)->UseRealTime();

// The same call on the calling thread: what the command road costs without the thread hop.
void BM_RunCommandInline(benchmark::State& state) {
  commands::AppState app;
  auto paths = AppPaths::fixed("/nonexistent", std::nullopt);
  commands::Context context{app, paths};
  for (auto _ : state) {
    const commands::Command* command = commands::find_command("close_company");
    auto answer = commands::run_command(context, *command, args_text);
    benchmark::DoNotOptimize(answer.json);
  }
}
BENCHMARK(BM_RunCommandInline);

}  // namespace
