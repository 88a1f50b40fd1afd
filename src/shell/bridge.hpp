#pragma once
// The pages' side of the window talks to the shell through one script message handler:
//   page -> shell: window.webkit.messageHandlers.bexlor.postMessage('{"id": n, "cmd": NAME, "args": {...}}')
//   shell -> page: window.__bexlorReply(id, ok, value)   value: the result, or the error text
//                  window.__bexlorEvent(channel, payload) for a call that passed "channel" in its args
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"

namespace shell {

inline constexpr std::string_view bridge_handler_name = "bexlor";

struct BridgeCall {
  std::int64_t id = 0;
  std::string cmd;
  std::string args_text;  // the arguments exactly as the page sent them ("{}" when none)
};

// A call message as the window and the test host receive it: one JSON object, with nothing
// before it (a byte-order mark included).
Result<Json> parse_call_message(std::string_view text);
// The raw text of the message's "args" ("{}" when it has none), for the command to read as
// sent; whether it is an object is the reader's check (commands::read_arguments).
Result<std::string> call_arguments_text(std::string_view text, const Json& message);

// None when the message has no usable id (nothing can be answered); a failure text for
// the page when the id is there but the call is malformed.
std::optional<Result<BridgeCall>> parse_bridge_message(std::string_view text, std::int64_t* id_out = nullptr);

std::string reply_script(std::int64_t id, bool ok, std::string_view value_json);
std::string event_script(std::int64_t channel, const Json& payload);

// The raw text of one top-level member of a JSON object (empty when absent), so a
// command reads its arguments exactly as sent: a record repeating a key is still seen.
std::string json_raw_member(std::string_view text, std::string_view wanted);

}  // namespace shell
