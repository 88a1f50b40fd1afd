#pragma once
// ChatGPT (OpenAI's responses API): the request body of a scan, the schema in the form its
// strict structured output takes, and the reading of its answer.
#include <cstdint>
#include <string_view>

#include "json.hpp"
#include "payables/attachments.hpp"
#include "scanning/adapter.hpp"
#include "scanning/context.hpp"

namespace scanning::openai {

inline constexpr std::string_view service_name = "ChatGPT";
inline constexpr std::string_view responses_path = "/v1/responses";
inline constexpr std::string_view billing_site = "https://platform.openai.com/settings/organization/billing";

Result<Json> request_body(std::string_view model, const payables::attachments::Attachment& invoice,
                          const extract::Context& context);
Json convert_schema(const Json& schema);
Result<Reading> parse_response(const Json& body, std::string_view model);
Error api_error(std::uint16_t status, const Json& body);

}  // namespace scanning::openai
