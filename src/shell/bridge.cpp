#include "shell/bridge.hpp"

#include <cctype>

namespace shell {

std::string json_raw_member(std::string_view text, std::string_view wanted) {
  std::size_t i = 0, n = text.size();
  auto skip_ws = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto skip_string = [&] {
    for (++i; i < n && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    ++i;
  };
  auto skip_value = [&] {
    int depth = 0;
    while (i < n) {
      char c = text[i];
      if (c == '"') {
        skip_string();
        if (depth == 0) return;
        continue;
      }
      if (c == '{' || c == '[')
        ++depth;
      else if (c == '}' || c == ']') {
        if (depth == 0) return;
        --depth;
        if (depth == 0) {
          ++i;
          return;
        }
      } else if (depth == 0 && c == ',')
        return;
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
    if (i < n && text[i] == ',')
      ++i;
    else
      return {};
  }
  return {};
}

Result<Json> parse_call_message(std::string_view text) {
  // The JSON reader passes over a leading byte-order mark; the raw reading of "args" would
  // not, and the call would lose its arguments.
  if (text.starts_with("\xEF\xBB\xBF"))
    return fail(Error::shell("The call starts with a byte-order mark; send the JSON object alone."));
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return fail(Error::shell("The call is not a JSON object."));
  return message;
}

Result<std::string> call_arguments_text(std::string_view text, const Json& message) {
  if (!message.contains("args")) return std::string("{}");
  std::string raw = json_raw_member(text, "args");
  if (raw.empty()) return fail(Error::shell("The call's arguments couldn't be read."));
  return raw;
}

std::optional<Result<BridgeCall>> parse_bridge_message(std::string_view text, std::int64_t* id_out) {
  auto message = parse_call_message(text);
  if (!message || !message->contains("id") || !(*message)["id"].is_number_integer()) return std::nullopt;
  BridgeCall call;
  call.id = (*message)["id"].get<std::int64_t>();
  if (id_out) *id_out = call.id;
  if (!message->contains("cmd") || !(*message)["cmd"].is_string())
    return Result<BridgeCall>(fail(Error::shell("The call names no command.")));
  call.cmd = (*message)["cmd"].get<std::string>();
  auto args = call_arguments_text(text, *message);
  if (!args) return Result<BridgeCall>(fail(args.error()));
  call.args_text = std::move(*args);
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
