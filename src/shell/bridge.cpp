#include "shell/bridge.hpp"

#include <cctype>

namespace shell {

std::string json_raw_member(std::string_view text, std::string_view wanted) {
  std::size_t i = 0, n = text.size();
  auto skip_ws = [&] { while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i; };
  auto skip_string = [&] {
    for (++i; i < n && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    ++i;
  };
  auto skip_value = [&] {
    int depth = 0;
    while (i < n) {
      char c = text[i];
      if (c == '"') { skip_string(); if (depth == 0) return; continue; }
      if (c == '{' || c == '[') ++depth;
      else if (c == '}' || c == ']') { if (depth == 0) return; --depth; if (depth == 0) { ++i; return; } }
      else if (depth == 0 && c == ',') return;
      ++i;
    }
  };
  skip_ws();
  if (i >= n || text[i] != '{') return {};
  ++i;
  while (i < n) {
    skip_ws();
    if (i >= n || text[i] != '"') return {};
    std::size_t key_start = i;
    skip_string();
    if (i > n) return {};
    Json key = Json::parse(text.substr(key_start, i - key_start), nullptr, false);
    if (!key.is_string()) return {};
    skip_ws();
    if (i >= n || text[i] != ':') return {};
    ++i;
    skip_ws();
    std::size_t value_start = i;
    skip_value();
    if (key.get<std::string>() == wanted) return std::string(text.substr(value_start, i - value_start));
    skip_ws();
    if (i < n && text[i] == ',') ++i;
    else return {};
  }
  return {};
}

std::optional<Result<BridgeCall>> parse_bridge_message(std::string_view text, std::int64_t* id_out) {
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number_integer()) return std::nullopt;
  BridgeCall call;
  call.id = message["id"].get<std::int64_t>();
  if (id_out) *id_out = call.id;
  if (!message.contains("cmd") || !message["cmd"].is_string())
    return Result<BridgeCall>(fail(Error::shell("The call names no command.")));
  call.cmd = message["cmd"].get<std::string>();
  if (!message.contains("args") || message["args"].is_null()) {
    call.args_text = "{}";
  } else {
    call.args_text = json_raw_member(text, "args");
    if (call.args_text.empty()) call.args_text = message["args"].dump();
  }
  return Result<BridgeCall>(std::move(call));
}

std::string reply_script(std::int64_t id, bool ok, std::string_view value_json) {
  std::string script = "window.__bexlorReply(" + std::to_string(id) + (ok ? ", true, " : ", false, ");
  script += value_json.empty() ? std::string_view("null") : value_json;
  script += ");";
  return script;
}

std::string event_script(std::int64_t channel, const Json& payload) {
  return "window.__bexlorEvent(" + std::to_string(channel) + ", " +
         payload.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

}  // namespace shell
