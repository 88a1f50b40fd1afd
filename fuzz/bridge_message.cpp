// The window's script messages: whatever the page posts, parsing answers a call, a failure
// for the page, or nothing, and the arguments handed on are the ones the page sent.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "shell/bridge.hpp"

namespace {

// True when the message is one JSON object that names no top-level key twice: then the
// arguments handed on must be the message's own "args" value.
bool object_without_repeated_keys(std::string_view text) {
  std::set<std::string> keys;
  bool repeated = false;
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second)
      repeated = true;
    return true;
  };
  Json message = Json::parse(text, watch, false);
  return message.is_object() && !repeated;
}

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::int64_t id = -1;
  auto call = shell::parse_bridge_message(text, &id);
  if (!call) return 0;
  if (!*call) {
    require(!call->error().message().empty());
    (void)shell::reply_script(id, false, call->error().to_json());
    return 0;
  }
  const shell::BridgeCall& c = **call;
  require(c.id == id);
  Json args = Json::parse(c.args_text, nullptr, false);
  require(!args.is_discarded());
  if (object_without_repeated_keys(text)) {
    Json message = Json::parse(text, nullptr, false);
    // The arguments go on as sent (the command's own reader refuses anything but an object);
    // only a message without "args" means none.
    require(message.contains("args") ? args == message["args"] : c.args_text == "{}");
  }
  (void)shell::reply_script(c.id, true, c.args_text);
  (void)shell::event_script(c.id, args);
  // The raw reader on its own, for keys that are not "args".
  (void)shell::json_raw_member(text, "cmd");
  return 0;
}
