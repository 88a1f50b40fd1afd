#include "shell_script.hpp"

#include "commands/args.hpp"
#include "shell/config.hpp"
#include "shell/permissions.hpp"

namespace testhost {
namespace {

void bad_request(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content("bad script: " + why, "text/plain");
}

}  // namespace

ShellScript::ShellScript() {
  auto config = shell::build_config();
  version_ = config ? config->version_text : "";
}

Json ShellScript::default_answer(const std::string& name) const {
  if (name == "plugin:dialog|message") return {{"ok", true}};
  if (name == "plugin:app|version") return {{"ok", version_}};
  return {{"ok", nullptr}};  // dialogs cancelled, no update, other services done
}

std::string ShellScript::invoke(const std::string& name, const std::string& args_text) {
  // Read as the window reads them: an object, nested no deeper than the commands allow.
  auto args = commands::read_arguments(name, args_text);
  std::lock_guard lock(mutex_);
  calls_.push_back({{"cmd", name}, {"args", args ? *args : Json(args_text)}});
  if (!args) return Json{{"err", args.error().message()}}.dump();
  auto permitted = shell::check_permission(name);
  if (!permitted) return Json{{"err", permitted.error().message()}}.dump();
  Json answer;
  if (auto it = queued_.find(name); it != queued_.end() && !it->second.empty()) {
    answer = std::move(it->second.front());
    it->second.pop_front();
  } else {
    answer = default_answer(name);
  }
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ShellScript::add_routes(httplib::Server& server) {
  server.Post("/__script", [this](const httplib::Request& req, httplib::Response& res) {
    auto read = commands::read_arguments("__script", req.body);
    if (!read) return bad_request(res, read.error().message());
    const Json& script = *read;
    if (!script.contains("cmd") || !script["cmd"].is_string() ||
        !shell::is_plugin_call(script["cmd"].get<std::string>()))
      return bad_request(res, "expected {\"cmd\": \"plugin:...\", \"answer\": {\"ok\": VALUE} | {\"err\": TEXT}}");
    const Json& answer = script.contains("answer") ? script["answer"] : Json();
    bool ok = answer.is_object() && answer.contains("ok");
    bool err = answer.is_object() && answer.contains("err") && answer["err"].is_string();
    if (ok == err) return bad_request(res, "the answer needs exactly one of \"ok\" and \"err\"");
    if (answer.contains("events") && !answer["events"].is_array()) return bad_request(res, "\"events\" must be a list");
    Json queued = ok ? Json{{"ok", answer["ok"]}} : Json{{"err", answer["err"]}};
    if (answer.contains("events")) queued["events"] = answer["events"];
    std::lock_guard lock(mutex_);
    queued_[script["cmd"].get<std::string>()].push_back(std::move(queued));
    res.set_content("{}", "application/json");
  });
  server.Get("/__calls", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    res.set_content(calls_.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
  });
  server.Post("/__reset", [this](const httplib::Request&, httplib::Response& res) {
    reset();
    res.set_content("{}", "application/json");
  });
}

void ShellScript::reset() {
  std::lock_guard lock(mutex_);
  queued_.clear();
  calls_ = Json::array();
}

}  // namespace testhost
