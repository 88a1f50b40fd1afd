// bexlor-testhost: the real command table over HTTP on 127.0.0.1, for browser tests and checks.
//   POST /__invoke  {"cmd": NAME, "args": {...}}  ->  {"ok": RESULT} | {"err": "MESSAGE"}
//   "plugin:" names answer from the script of tools/testhost/shell_script.hpp.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "commands/dispatch.hpp"
#include "pages.hpp"
#include "shell/bridge.hpp"
#include "shell/permissions.hpp"
#include "shell_script.hpp"

namespace {

int parse_port(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--port") return std::atoi(argv[i + 1]);
  return 0;
}

std::string envelope(const commands::Answer& answer) {
  return std::string(answer.ok ? "{\"ok\":" : "{\"err\":") + answer.json + "}";
}

}  // namespace

int main(int argc, char** argv) {
  commands::AppState state;
  commands::Dispatcher dispatcher(state, AppPaths::from_environment(),
                                  std::max(4u, std::thread::hardware_concurrency()));
  httplib::Server server;
  testhost::ShellScript shell_script;
  shell_script.add_routes(server);

  server.Post("/__invoke", [&](const httplib::Request& req, httplib::Response& res) {
    Json call;
    try {
      call = Json::parse(req.body);
    } catch (const Json::exception& e) {
      res.status = 400;
      res.set_content(std::string("bad call: ") + e.what(), "text/plain");
      return;
    }
    if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
      res.status = 400;
      res.set_content("bad call: expected {\"cmd\": NAME, \"args\": {...}}", "text/plain");
      return;
    }
    std::string name = call["cmd"].get<std::string>();
    // The arguments go on as text so the command reads them exactly as the window would send them.
    std::string args_text = call.contains("args") ? shell::json_raw_member(req.body, "args") : "{}";
    if (shell::is_plugin_call(name)) {
      res.set_content(shell_script.invoke(name, args_text), "application/json");
      return;
    }
    std::promise<commands::Answer> promise;
    auto future = promise.get_future();
    bool handled = dispatcher.dispatch(name, args_text, [&promise](commands::Answer a) { promise.set_value(std::move(a)); });
    commands::Answer answer = handled ? future.get() : commands::Answer{false, Json(commands::not_found_message(name)).dump()};
    res.set_content(envelope(answer), "application/json");
  });

  serve_pages(server);

  int port = parse_port(argc, argv);
  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    std::cerr << "could not listen on 127.0.0.1" << (port > 0 ? ":" + std::to_string(port) : "") << "\n";
    return 1;
  }
  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
  server.listen_after_bind();
  return 0;
}
