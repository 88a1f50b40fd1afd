/*
 * Translates between an invoice scan and Claude's message format, without sending anything itself.
 * request_body builds the question from the invoice file, the instructions and the company's
 * context; parse_response turns a successful answer into an extraction with its token usage and
 * estimated cost; api_error words a failed one for the user.
 */
#include "scanning/claude.hpp"

namespace scanning::claude {
namespace {

// US cents per million tokens of the priced model.
constexpr std::uint64_t input_price = 400, cache_write_price = 500, cache_read_price = 20, output_price = 2000;

Json text_block(std::string text) { return Json{{"text", std::move(text)}, {"type", "text"}}; }

// weighted / 1,000,000, any remainder rounding up to the next cent.
Result<std::uint64_t> estimate(std::uint64_t input, std::uint64_t cache_write, std::uint64_t cache_read,
                               std::uint64_t output) {
  std::uint64_t weighted = 0;
  for (auto [tokens, price] : {std::pair{input, input_price}, std::pair{cache_write, cache_write_price},
                               std::pair{cache_read, cache_read_price}, std::pair{output, output_price}}) {
    BEX_ASSIGN(auto part, extract::multiply_tokens(tokens, price));
    BEX_ASSIGN(weighted, extract::add_tokens(weighted, part));
  }
  // weighted is in millionths of a cent, and rounding happens once, on the total. With 12,000
  // input and 1,000 output tokens it is 4,800,000 + 2,000,000 = 6,800,000, which gives 6 + 1 = 7
  // cents.
  return weighted / 1'000'000 + (weighted % 1'000'000 != 0 ? 1 : 0);
}

}  // namespace

Result<Json> request_body(std::string_view model, const payables::attachments::Attachment& invoice,
                          const extract::Context& context) {
  BEX_ASSIGN(auto context_text, extract::context_text(context));
  Json source = {{"data", invoice.data_base64}, {"media_type", invoice.media_type}, {"type", "base64"}};
  Json file = {{"source", std::move(source)}, {"type", invoice.media_type == "application/pdf" ? "document" : "image"}};
  Json cached = text_block(std::move(context_text));
  // The mark on the last system block lets the service cache everything up to it, the instructions
  // and the context. The invoice comes after it in the messages, so another scan with the same
  // context can reuse the cached part.
  cached["cache_control"] = Json{{"type", "ephemeral"}};
  Json body = {
      {"fallbacks", "default"},
      {"max_tokens", extract::max_output_tokens},
      {"messages",
       Json::array({Json{{"content", Json::array({std::move(file), text_block(std::string(extract::user_turn_text))})},
                         {"role", "user"}}})},
      {"model", model},
      {"output_config",
       Json{{"effort", "medium"}, {"format", Json{{"schema", extract::schema()}, {"type", "json_schema"}}}}},
      {"system", Json::array({text_block(std::string(extract::INSTRUCTIONS)), std::move(cached)})},
  };
  return extract::sorted_keys(std::move(body));
}

Result<Reading> parse_response(const Json& body, std::string_view model) {
  // Checked before the text is parsed, because an answer cut off at the token limit would be
  // incomplete JSON and give a less helpful error.
  auto stop = extract::text_member(body, "stop_reason");
  if (stop == "max_tokens") return invalid(extract::too_long_message);
  if (stop == "refusal") return fail(extract::declined(service_name));

  // The answer may come in several text blocks, which are joined in order; blocks of other types
  // are passed over.
  std::string text;
  if (const Json& content = extract::member(body, "content"); content.is_array())
    for (const auto& block : content)
      if (extract::text_member(block, "type") == "text")
        if (auto piece = extract::text_member(block, "text")) text += *piece;
  BEX_ASSIGN(auto extraction, extract::parse_extraction(text, service_name));

  const Json& usage = extract::member(body, "usage");
  auto input = extract::token_count(usage, "input_tokens");
  auto cache_write = extract::token_count(usage, "cache_creation_input_tokens");
  auto cache_read = extract::token_count(usage, "cache_read_input_tokens");
  auto output = extract::token_count(usage, "output_tokens");

  Usage u;
  u.provider = service_name;
  u.model = extract::text_member(body, "model").value_or(std::string(model));
  // Claude counts cache writes apart from input_tokens, so 200 plain and 3,000 written tokens are
  // reported as 3,200. Cache reads keep their own field.
  BEX_ASSIGN(u.input_tokens, extract::add_tokens(input, cache_write));
  u.output_tokens = output;
  u.cache_read_tokens = cache_read;
  // Compares the model the answer names, which can differ from the one asked for. For any other
  // model the cost stays none, as the prices above wouldn't apply.
  if (u.model == priced_model) {
    BEX_ASSIGN(u.estimated_cost_cents, estimate(input, cache_write, cache_read, output));
  }
  return Reading{std::move(extraction), std::move(u)};
}

Error api_error(std::uint16_t status, const Json& body) {
  std::string message = extract::error_message(body);
  // Looked for in the message whatever the status, before the status table would choose a more
  // general text.
  if (message.find("credit balance") != std::string::npos)
    return Error::invalid(
        "The Anthropic account is out of credit. Add credit in the Anthropic Console, then try again.");
  return extract::http_error(service_name, status, message);
}

}  // namespace scanning::claude
