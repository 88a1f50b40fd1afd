// bexlor-testhost: the real command table over HTTP on 127.0.0.1, for browser tests and checks.
//   POST /__invoke  {"cmd": NAME, "args": {...}}  ->  {"ok": RESULT} | {"err": "MESSAGE"}
//   "plugin:" names answer from the script of tools/testhost/shell_script.hpp.
//   POST /__clock   {"now": "YYYY-MM-DD HH:MM:SS" (UTC) | null}  sets the time SQLite's 'now' gives.
//   The AI services answer from the fakes of tools/testhost/fake_ai.hpp.
// Every POST must come as application/json from this computer (tools/testhost/request_guard.hpp).
// Test-only switches: --stripe-base URL sends the Stripe requests to a fake, and
// --request-limit-ms N shortens every outside request's time limit; --anthropic-base,
// --openai-base and --gemini-base URL send an AI service to another loopback server.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "commands/dispatch.hpp"
#include "commands/worker_pool.hpp"
#include "fake_ai.hpp"
#include "pages.hpp"
#include "request_guard.hpp"
#include "sales/stripe.hpp"
#include "scanning/extract_testing.hpp"
#include "settings/credential_store.hpp"
#include "shell/bridge.hpp"
#include "shell/permissions.hpp"
#include "shell_script.hpp"
#include "test_vfs.hpp"

namespace {

std::optional<std::string> option(int argc, char** argv, std::string_view name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::string(argv[i + 1]);
  return std::nullopt;
}

int parse_port(int argc, char** argv) { return std::atoi(option(argc, argv, "--port").value_or("0").c_str()); }

void send_outside_calls_elsewhere(int argc, char** argv) {
  namespace extract = scanning::extract;
  if (auto stripe = option(argc, argv, "--stripe-base"))
    extract::testing::set_base_address(sales::stripe::real_address, *stripe);
  if (auto limit = option(argc, argv, "--request-limit-ms"))
    extract::testing::set_time_limit(std::chrono::milliseconds(std::atol(limit->c_str())));
}

// A thread for every call that would otherwise wait, so calls held at an outside service never
// keep a quick one from being served.
class GrowingQueue : public httplib::TaskQueue {
public:
  void enqueue(std::function<void()> task) override { pool_.post(std::move(task)); }
  void shutdown() override {}

private:
  commands::WorkerPool pool_{0, commands::WorkerPool::Growth::on_demand};
};

std::string envelope(const commands::Answer& answer) {
  return std::string(answer.ok ? "{\"ok\":" : "{\"err\":") + answer.json + "}";
}

}  // namespace

int main(int argc, char** argv) {
  test_vfs::install();
  commands::AppState state;
  commands::Dispatcher dispatcher(state, AppPaths::from_environment(),
                                  std::max(4u, std::thread::hardware_concurrency()));
  // Keys stay in memory, and the AI services are fakes of the host's own (tools/testhost/fake_ai.hpp).
  settings::MemoryCredentialStore keys;
  settings::testing::use_credential_store(&keys);
  testhost::FakeAi fake_ai;
  if (auto bad = fake_ai.apply_switches(argc, argv)) {
    std::cerr << *bad << "\n";
    return 2;
  }
  send_outside_calls_elsewhere(argc, argv);
  httplib::Server server;
  server.new_task_queue = [] { return new GrowingQueue; };
  testhost::ShellScript shell_script;
  // One reset for the scripted shell and the fakes alike; registered first, so it is the one served.
  server.Post("/__reset", [&](const httplib::Request&, httplib::Response& res) {
    shell_script.reset();
    fake_ai.reset();
    res.set_content("{}", "application/json");
  });
  shell_script.add_routes(server);
  fake_ai.add_routes(server);

  int port = parse_port(argc, argv);
  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    std::cerr << "could not listen on 127.0.0.1" << (port > 0 ? ":" + std::to_string(port) : "") << "\n";
    return 1;
  }
  server.set_pre_routing_handler([bound](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "POST") return httplib::Server::HandlerResponse::Unhandled;
    auto refusal = testhost::refuse_post(req, bound);
    if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
    res.status = refusal->status;
    res.set_content(refusal->reason, "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post("/__invoke", [&](const httplib::Request& req, httplib::Response& res) {
    auto bad_call = [&](const std::string& why) {
      res.status = 400;
      res.set_content("bad call: " + why, "text/plain");
    };
    auto call = shell::parse_call_message(req.body);
    if (!call) return bad_call(call.error().message());
    if (!call->contains("cmd") || !(*call)["cmd"].is_string())
      return bad_call("expected {\"cmd\": NAME, \"args\": {...}}");
    std::string name = (*call)["cmd"].get<std::string>();
    // The arguments go on as text so the command reads them exactly as the window would send them.
    auto args = shell::call_arguments_text(req.body, *call);
    if (!args) return bad_call(args.error().message());
    std::string args_text = std::move(*args);
    if (shell::is_plugin_call(name)) {
      res.set_content(shell_script.invoke(name, args_text), "application/json");
      return;
    }
    std::promise<commands::Answer> promise;
    auto future = promise.get_future();
    bool handled =
        dispatcher.dispatch(name, args_text, [&promise](commands::Answer a) { promise.set_value(std::move(a)); });
    commands::Answer answer =
        handled ? future.get() : commands::Answer{false, Json(commands::not_found_message(name)).dump()};
    res.set_content(envelope(answer), "application/json");
  });

  server.Post("/__clock", [](const httplib::Request& req, httplib::Response& res) {
    auto body = Json::parse(req.body, nullptr, false);
    bool set = false;
    if (body.is_object() && body.contains("now") && body["now"].is_null()) set = test_vfs::set_now(std::nullopt);
    if (body.is_object() && body.contains("now") && body["now"].is_string())
      set = test_vfs::set_now(body["now"].get<std::string>());
    res.status = set ? 200 : 400;
    res.set_content(set ? "{}" : "expected {\"now\": \"YYYY-MM-DD HH:MM:SS\" or null}", "application/json");
  });

  serve_pages(server);

  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
  server.listen_after_bind();
  return 0;
}
