#pragma once
// Standard Base64 (with padding), as minisign and the update manifest use it.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

std::string base64_encode(std::string_view bytes);
// None when the text is not Base64; blanks and line breaks around it are ignored.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace shell
