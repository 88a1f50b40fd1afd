#pragma once
// Gemini (Google's Generative Language API): the request body of a scan, the schema in its
// own dialect, and the reading of its answer. The model goes into the request's path.
#include <cstdint>
#include <string_view>

#include "json.hpp"
#include "payables/attachments.hpp"
#include "scanning/adapter.hpp"
#include "scanning/context.hpp"

namespace scanning::gemini {

inline constexpr std::string_view service_name = "Gemini";
inline constexpr std::string_view models_path = "/v1beta/models";

Result<Json> request_body(const payables::attachments::Attachment& invoice, const extract::Context& context);
Json convert_schema(const Json& schema);
Result<Reading> parse_response(const Json& body, std::string_view model);
Error api_error(std::uint16_t status, const Json& body);

}  // namespace scanning::gemini
