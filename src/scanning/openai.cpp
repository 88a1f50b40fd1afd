/*
 * Builds the request that asks OpenAI's responses API to read an invoice and turns its answer into
 * a Reading. request_body embeds the file as a data URL and sends the schema as rewritten by
 * convert_schema. parse_response stops at an incomplete answer or a refusal, and otherwise joins
 * the text parts for parse_extraction. The functions keep no state between calls.
 */
#include "scanning/openai.hpp"

namespace scanning::openai {

Json convert_schema(const Json& schema) {
  if (schema.is_array()) {
    Json out = Json::array();
    // Lists are walked too, so a nullable schema inside one is also converted.
    for (const auto& element : schema) out.push_back(convert_schema(element));
    return out;
  }
  if (!schema.is_object()) return schema;
  if (const Json* inner = extract::nullable_inner(schema)) {
    Json out = convert_schema(*inner);
    if (!out.is_object()) return out;
    const Json& type = extract::member(out, "type");
    // {"type": "string"} becomes {"type": ["string", "null"]}: strict mode wants every property
    // required, so an absent value is given as null. The new array copies type before the
    // assignment replaces it.
    out["type"] = Json::array({type, "null"});
    return out;
  }
  Json out = Json::object();
  for (const auto& [key, value] : schema.items()) out[key] = convert_schema(value);
  return out;
}

Result<Json> request_body(std::string_view model, const payables::attachments::Attachment& invoice,
                          const extract::Context& context) {
  BEX_ASSIGN(auto context_text, extract::context_text(context));
  std::string data_url;
  // The 13 is "data:" (5) and ";base64," (8), so the large text is appended without reallocating.
  data_url.reserve(invoice.media_type.size() + invoice.data_base64.size() + 13);
  data_url.append("data:").append(invoice.media_type).append(";base64,").append(invoice.data_base64);
  // A PDF goes as a file with its name, any other media type as an image. Only the chosen branch
  // moves data_url.
  Json file = invoice.media_type == "application/pdf"
                  ? Json{{"file_data", std::move(data_url)}, {"filename", invoice.file_name}, {"type", "input_file"}}
                  : Json{{"detail", "high"}, {"image_url", std::move(data_url)}, {"type", "input_image"}};
  Json body = {
      {"input",
       Json::array({Json{{"content", Json::array({std::move(file), Json{{"text", std::string(extract::user_turn_text)},
                                                                        {"type", "input_text"}}})},
                         {"role", "user"}}})},
      {"instructions", extract::instructions_with(context_text)},
      {"max_output_tokens", extract::max_output_tokens},
      {"model", model},
      {"store", false},
      {"text", Json{{"format", Json{{"name", "invoice"},
                                    {"schema", convert_schema(extract::schema())},
                                    {"strict", true},
                                    {"type", "json_schema"}}}}},
  };
  return extract::sorted_keys(std::move(body));
}

Result<Reading> parse_response(const Json& body, std::string_view model) {
  // Checked before the text is read, since a cut-off answer would hold broken JSON. Reasons other
  // than the token limit count as declined.
  if (extract::text_member(body, "status") == "incomplete") {
    if (extract::text_member(extract::member(body, "incomplete_details"), "reason") == "max_output_tokens")
      return invalid(extract::too_long_message);
    return fail(extract::declined(service_name));
  }
  std::string text;
  if (const Json& output = extract::member(body, "output"); output.is_array())
    for (const auto& item : output) {
      // The output can also hold other items, such as reasoning, which carry no answer text.
      if (extract::text_member(item, "type") != "message") continue;
      const Json& content = extract::member(item, "content");
      if (!content.is_array()) continue;
      for (const auto& part : content) {
        auto type = extract::text_member(part, "type");
        // One refusal ends the reading, even when text was already gathered.
        if (type == "refusal") return fail(extract::declined(service_name));
        if (type == "output_text")
          if (auto piece = extract::text_member(part, "text")) text += *piece;
      }
    }
  BEX_ASSIGN(auto extraction, extract::parse_extraction(text, service_name));

  const Json& usage = extract::member(body, "usage");
  auto cached = extract::token_count(extract::member(usage, "input_tokens_details"), "cached_tokens");
  Usage u;
  u.provider = service_name;
  u.model = extract::text_member(body, "model").value_or(std::string(model));
  // The input count includes cached tokens, so 1200 with 1000 cached leaves 200. The output count
  // already includes reasoning, so nothing is added to it.
  u.input_tokens = extract::minus_or_zero(extract::token_count(usage, "input_tokens"), cached);
  u.output_tokens = extract::token_count(usage, "output_tokens");
  u.cache_read_tokens = cached;
  return Reading{std::move(extraction), std::move(u)};
}

Error api_error(std::uint16_t status, const Json& body) {
  // This code arrives with status 429, as rate limiting does, but waiting won't help, so it is
  // caught before http_error sees the status.
  if (extract::text_member(extract::member(body, "error"), "code") == "insufficient_quota")
    return Error::invalid("The OpenAI account is out of credit. Add credit at " + std::string(billing_site) +
                          ", then try again.");
  return extract::http_error(service_name, status, extract::error_message(body));
}

}  // namespace scanning::openai
