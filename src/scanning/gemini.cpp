/*
 * Builds the JSON body that asks Gemini to read an invoice and turns its answer into a Reading.
 * request_body combines the invoice, the instructions and the schema, which convert_schema first
 * rewrites. parse_response looks for a refusal or a cut-off answer before it joins the text and
 * parses it, while api_error handles error answers. The functions share no state.
 */
#include "scanning/gemini.hpp"

namespace scanning::gemini {
namespace {

// Changes only a to z, whatever the locale, so "object" becomes "OBJECT" and the bytes of other
// characters stay as they are.
std::string ascii_upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

Json convert_schema(const Json& schema) {
  if (!schema.is_object()) return schema;  // arrays too are copied as they are
  // The wrapper gives way to its inner schema, so one around {"type": "string"} becomes {"type":
  // "STRING", "nullable": true}.
  if (const Json* inner = extract::nullable_inner(schema)) {
    Json out = convert_schema(*inner);
    if (out.is_object()) out["nullable"] = true;
    return out;
  }
  Json out = Json::object();
  for (const auto& [key, value] : schema.items()) {
    if (key == "type") {
      out[key] = value.is_string() ? Json(ascii_upper(value.get<std::string>())) : Json("STRING");
    } else if (key == "items") {
      out[key] = convert_schema(value);
    } else if (key == "properties") {
      // The names are walked here because recursing into the map itself would take a property
      // called "type" or "items" for the keyword.
      Json props = Json::object();
      if (value.is_object())
        for (const auto& [name, property] : value.items()) props[name] = convert_schema(property);
      out[key] = std::move(props);
      // Gemini writes properties in the order listed here; without a required list no order is
      // set.
      if (auto required = schema.find("required"); required != schema.end()) out["propertyOrdering"] = *required;
    } else if (key != "additionalProperties") {
      out[key] = value;
    }
  }
  return out;
}

Result<Json> request_body(const payables::attachments::Attachment& invoice, const extract::Context& context) {
  BEX_ASSIGN(auto context_text, extract::context_text(context));
  Json body = {
      {"contents",
       Json::array({Json{{"parts", Json::array({Json{{"inlineData", Json{{"data", invoice.data_base64},
                                                                         {"mimeType", invoice.media_type}}}},
                                                Json{{"text", std::string(extract::user_turn_text)}}})},
                         {"role", "user"}}})},
      {"generationConfig", Json{{"maxOutputTokens", extract::max_output_tokens},
                                {"responseMimeType", "application/json"},
                                {"responseSchema", convert_schema(extract::schema())}}},
      {"systemInstruction", Json{{"parts", Json::array({Json{{"text", extract::instructions_with(context_text)}}})}}},
  };
  return extract::sorted_keys(std::move(body));
}

Result<Reading> parse_response(const Json& body, std::string_view model) {
  if (extract::member(extract::member(body, "promptFeedback"), "blockReason").is_string())
    return fail(extract::declined(service_name));
  const Json& candidates = extract::member(body, "candidates");
  // With no candidate the text stays empty and goes to parse_extraction like that.
  const Json* candidate = candidates.is_array() && !candidates.empty() ? &candidates[0] : nullptr;
  std::string text;
  if (candidate) {
    if (auto reason = extract::text_member(*candidate, "finishReason")) {
      if (*reason == "MAX_TOKENS") return invalid(extract::too_long_message);
      if (*reason != "STOP") return fail(extract::declined(service_name));
    }
    if (const Json& parts = extract::member(extract::member(*candidate, "content"), "parts"); parts.is_array())
      for (const auto& part : parts) {
        // Thought parts hold the model's reasoning, which would spoil the JSON joined from the
        // other parts.
        if (extract::member(part, "thought") == true) continue;
        if (auto piece = extract::text_member(part, "text")) text += *piece;
      }
  }
  BEX_ASSIGN(auto extraction, extract::parse_extraction(text, service_name));

  const Json& usage = extract::member(body, "usageMetadata");
  auto cached = extract::token_count(usage, "cachedContentTokenCount");
  Usage u;
  u.provider = service_name;
  u.model = extract::text_member(body, "modelVersion").value_or(std::string(model));
  // Gemini's prompt count includes the cached tokens, so 1200 with 1000 cached leaves 200 here.
  u.input_tokens = extract::minus_or_zero(extract::token_count(usage, "promptTokenCount"), cached);
  // Thinking tokens are counted apart from the answer's: 300 and 50 make 350.
  BEX_ASSIGN(u.output_tokens, extract::add_tokens(extract::token_count(usage, "candidatesTokenCount"),
                                                  extract::token_count(usage, "thoughtsTokenCount")));
  u.cache_read_tokens = cached;
  return Reading{std::move(extraction), std::move(u)};
}

Error api_error(std::uint16_t status, const Json& body) {
  std::string message = extract::error_message(body);
  // Gemini reports a bad key with status 400, so the message decides, and http_error is given 401
  // instead.
  if (message.find("API key not valid") != std::string::npos || message.find("API_KEY_INVALID") != std::string::npos)
    status = 401;
  return extract::http_error(service_name, status, message);
}

}  // namespace scanning::gemini
