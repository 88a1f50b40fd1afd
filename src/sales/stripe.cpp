/*
 * Talks to Stripe's API over HTTP with the key the caller passes in. get and post both go through
 * send, which adds the headers, accepts only status 200 and turns other answers into a message by
 * way of api_error, with the key blotted out. On top of these sit the operations to test a key,
 * create a payment link and turn one off. A pasted key should pass clean_key before it is used,
 * because the later calls don't check its form. Nothing is kept between calls.
 */
#include "sales/stripe.hpp"

#include "scanning/extract.hpp"
#include "text/unicode.hpp"

namespace sales::stripe {
namespace {

constexpr std::string_view secret_prefix = "sk_";
constexpr std::string_view restricted_prefix = "rk_";
constexpr std::string_view publishable_prefix = "pk_";
// Counts the whole key, including its three-character prefix.
constexpr std::size_t shortest_key = 20;

// Spelled out as ranges because std::isalnum depends on the locale, and the encoding must not.
bool ascii_alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The high four bits give the first digit and the low four the second: a slash, 0x2F, becomes %2F.
void append_hex(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += '%';
  out += digits[byte >> 4];
  out += digits[byte & 0x0f];
}

// Stripe's refusals don't echo a key, but a message that did would never pass it on.
Error without_key(Error error, std::string_view key) {
  std::string text = error.message();
  // An empty key is found at every position, so without this test the loop below would never end.
  if (key.empty() || text.find(key) == std::string::npos) return error;
  // The search resumes where the replacement was put. The ellipsis can't match a key of plain
  // ASCII, so each pass removes one occurrence and the loop ends.
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.replace(at, key.size(), "…");
  return Error::invalid(text);
}

Result<Json> send(std::string_view key, std::string method, std::string_view path, std::string body) {
  BEX_ASSIGN(auto client, scanning::extract::client());
  scanning::extract::Request request;
  request.method = std::move(method);
  request.url = scanning::extract::base_address(real_address) + "/v1" + std::string(path);
  request.headers = {{"Authorization", "Bearer " + std::string(key)}, {"Stripe-Version", std::string(api_version)}};
  // Only a POST carries a body; whatever body is passed with another method is dropped.
  if (request.method == "POST") {
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = std::move(body);
  }
  BEX_ASSIGN(auto response, scanning::extract::send(std::move(client), request, "Stripe"));
  // The key is removed after api_error has built the message, since that message may quote
  // Stripe's own words.
  if (response.status != 200) return fail(without_key(api_error(response.status, response.body), key));
  return std::move(response.body);
}

}  // namespace

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Read as unsigned char so that bytes above 0x7F index the digits correctly in append_hex. Text
  // is encoded byte by byte: a UTF-8 é becomes %C3%A9.
  for (unsigned char c : text) {
    if (ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      append_hex(out, c);
    }
  }
  return out;
}

// The brackets of nested names are encoded as well: line_items[0][quantity] with the value 1
// becomes line_items%5B0%5D%5Bquantity%5D=1.
std::string form(const Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    // After the first pair out holds at least its "=", so this test puts a separator before every
    // later pair, even after an empty name and value.
    if (!out.empty()) out += '&';
    out += form_encode(name) + "=" + form_encode(value);
  }
  return out;
}

// Unlike form_encode, this turns a space into %20, because "+" means a space only in form data. An
// id of a/b becomes a%2Fb and stays one path segment.
std::string id_part(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  for (unsigned char c : id) {
    if (ascii_alnum(c) || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      append_hex(out, c);
    }
  }
  return out;
}

Result<Json> get(std::string_view key, std::string_view path) { return send(key, "GET", path, {}); }

Result<Json> post(std::string_view key, std::string_view path, const Params& params) {
  return send(key, "POST", path, form(params));
}

Error api_error(std::uint16_t status, const Json& answer) {
  std::string said;
  // Each level is tested before it is indexed, because an error answer may be null or have another
  // shape. If no message is found, said stays empty.
  if (answer.is_object() && answer.contains("error") && answer["error"].is_object() &&
      answer["error"].contains("message") && answer["error"]["message"].is_string())
    said = answer["error"]["message"].get<std::string>();
  // For 401, 429 and the 5xx range the fixed text replaces Stripe's words; only 403 and the
  // remaining statuses quote them.
  if (status == 401) return Error::invalid("Stripe didn't accept the key. Check it under Settings > Invoicing.");
  if (status == 403)
    return Error::invalid(
        "The Stripe key isn't allowed to do this. If it's a restricted key, give it the permissions listed under "
        "Settings > Invoicing. (" +
        said + ")");
  if (status == 429) return Error::invalid("Stripe is busy. Wait a minute and try again.");
  if (status >= 500 && status <= 599)
    return Error::invalid("Stripe's service is unavailable. Try again in a few minutes.");
  return Error::invalid("Stripe said: " + said);
}

// The link is switched to inactive, not deleted. Stripe's answer is discarded and only a failure
// is passed on.
Status deactivate_link(std::string_view key, std::string_view link_id) {
  BEX_TRY(post(key, "/payment_links/" + id_part(link_id), {{"active", "false"}}));
  return {};
}

Result<std::string> clean_key(std::string_view pasted) {
  std::string key = text::trim_white_space(pasted);
  // Tested before the general form so that someone who pasted the wrong one of their keys is told
  // which to use.
  if (key.size() >= 3 && key.starts_with(publishable_prefix))
    return invalid("That's a publishable key. Paste the secret key (" + std::string(secret_prefix) +
                   "…) or a restricted key (" + std::string(restricted_prefix) + "…).");
  bool plain = true;
  // Allowing only letters, digits and underscores keeps spaces and line breaks out of the
  // Authorization header, and makes the last four bytes the last four characters for the hint in
  // settings.
  for (unsigned char c : key) plain = plain && (ascii_alnum(c) || c == '_');
  if ((key.starts_with(secret_prefix) || key.starts_with(restricted_prefix)) && key.size() >= shortest_key && plain)
    return key;
  return invalid("Paste a Stripe secret key (" + std::string(secret_prefix) + "…) or restricted key (" +
                 std::string(restricted_prefix) + "…).");
}

// A read is enough to test the key and changes nothing in the Stripe account.
Status check_key(std::string_view key) {
  BEX_TRY(get(key, "/payment_links?limit=1"));
  return {};
}

// Takes two calls in a fixed order, since the link refers to the price by the id Stripe returns.
// unit_amount is in cents, so 12345 asks for 123.45 Canadian dollars.
Result<Link> create_link(std::string_view key, std::int64_t invoice_id, const std::string& invoice_number,
                         const std::string& company_name, std::int64_t amount_cents) {
  const std::string product = "Invoice " + invoice_number + " from " + company_name;
  BEX_ASSIGN(
      auto price,
      post(key, "/prices",
           {{"currency", "cad"}, {"unit_amount", std::to_string(amount_cents)}, {"product_data[name]", product}}));
  // The id goes into the next request, so an answer without a text id stops here, before any link
  // is made.
  if (!price.is_object() || !price.contains("id") || !price["id"].is_string())
    return invalid("Stripe didn't return a price.");
  // The limit of one completed session closes the link after a payment, and later visitors see
  // inactive_message. The invoice number is put both on the link and on the payment, while the
  // invoice id is only on the link.
  BEX_ASSIGN(auto link, post(key, "/payment_links",
                             {{"line_items[0][price]", price["id"].get<std::string>()},
                              {"line_items[0][quantity]", "1"},
                              {"restrictions[completed_sessions][limit]", "1"},
                              {"inactive_message", "Invoice " + invoice_number + " has been paid. Thank you!"},
                              {"after_completion[type]", "hosted_confirmation"},
                              {"after_completion[hosted_confirmation][custom_message]",
                               "Thank you! Your payment for invoice " + invoice_number + " has been received."},
                              {"payment_intent_data[description]", product},
                              {"payment_intent_data[metadata][invoice_number]", invoice_number},
                              {"metadata[invoice_number]", invoice_number},
                              {"metadata[invoice_id]", std::to_string(invoice_id)}}));
  // The address becomes a link, a QR code and mail text: only a web address is kept.
  if (!link.is_object() || !link.contains("id") || !link["id"].is_string() || !link.contains("url") ||
      !link["url"].is_string() || !link["url"].get<std::string>().starts_with("https://"))
    return invalid("Stripe didn't return a payment link.");
  return Link{link["id"].get<std::string>(), link["url"].get<std::string>()};
}

}  // namespace sales::stripe
