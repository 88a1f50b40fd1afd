#include "shell/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "shell/base64.hpp"

namespace shell {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto at = text.find('\n');
    std::string_view line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

// The file's text, decoding the Base64 wrapping when that is what was given.
std::string unwrap(std::string_view text) {
  if (text.find(untrusted_prefix) != std::string_view::npos) return std::string(text);
  if (auto decoded = base64_decode(text); decoded && decoded->starts_with(untrusted_prefix)) return *decoded;
  return std::string(text);
}

void ensure_sodium() {
  static const int ready = sodium_init();
  (void)ready;
}

}  // namespace

std::string key_id_text(const KeyId& id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 7; i >= 0; --i) {
    out += digits[id[i] >> 4];
    out += digits[id[i] & 15];
  }
  return out;
}

Result<MinisignPublicKey> parse_public_key(std::string_view text) {
  std::string file = unwrap(text);
  std::string_view key_line;
  for (auto line : lines_of(file))
    if (!line.empty() && !line.starts_with(untrusted_prefix)) {
      key_line = line;
      break;
    }
  auto raw = base64_decode(key_line);
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
    return fail(Error::shell("The update public key is not a minisign public key."));
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_signature(std::string_view text) {
  auto bad = [] { return fail(Error::shell("The update's signature is not a minisign signature.")); };
  std::string file = unwrap(text);
  auto lines = lines_of(file);
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) return bad();
  auto raw = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return bad();
  MinisignSignature sig;
  if (raw->compare(0, 2, "ED") == 0) sig.prehashed = true;
  else if (raw->compare(0, 2, "Ed") != 0) return bad();
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  sig.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Status verify_signature(std::string_view data, std::string_view signature_text, const MinisignPublicKey& key) {
  ensure_sodium();
  BEX_ASSIGN(MinisignSignature sig, parse_signature(signature_text));
  if (sig.key_id != key.key_id)
    return fail(Error::shell("The update was signed with key " + key_id_text(sig.key_id) + ", not the program's key " +
                             key_id_text(key.key_id) + "."));
  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t message_size = data.size();
  unsigned char digest[crypto_generichash_BYTES_MAX];
  if (sig.prehashed) {
    crypto_generichash(digest, sizeof digest, message, message_size, nullptr, 0);
    message = digest;
    message_size = sizeof digest;
  }
  if (crypto_sign_verify_detached(sig.signature.data(), message, message_size, key.key.data()) != 0)
    return fail(Error::shell("The update's signature doesn't match the downloaded file."));
  std::string global_message(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global_message += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), reinterpret_cast<const unsigned char*>(global_message.data()),
                                  global_message.size(), key.key.data()) != 0)
    return fail(Error::shell("The update signature's trusted comment has been altered."));
  return {};
}

}  // namespace shell
