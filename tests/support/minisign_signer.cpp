#include "support/minisign_signer.hpp"

#include <sodium.h>

#include <cstring>

#include "shell/base64.hpp"
#include "shell/minisign.hpp"

namespace testing_support {

MinisignKeys make_minisign_keys() {
  if (sodium_init() < 0) std::abort();
  MinisignKeys keys{};
  crypto_sign_keypair(keys.public_key, keys.secret_key);
  randombytes_buf(keys.key_id, sizeof keys.key_id);
  shell::KeyId id;
  std::memcpy(id.data(), keys.key_id, 8);
  keys.key_id_hex = shell::key_id_text(id);
  std::string raw = "Ed";
  raw.append(reinterpret_cast<const char*>(keys.key_id), 8);
  raw.append(reinterpret_cast<const char*>(keys.public_key), 32);
  keys.public_key_file =
      "untrusted comment: minisign public key " + keys.key_id_hex + "\n" + shell::base64_encode(raw) + "\n";
  keys.public_key_base64 = shell::base64_encode(keys.public_key_file);
  return keys;
}

std::string minisign_sign(const MinisignKeys& keys, std::string_view data, bool prehashed,
                          std::string_view trusted_comment) {
  unsigned char digest[crypto_generichash_BYTES_MAX];
  const unsigned char* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t size = data.size();
  if (prehashed) {
    crypto_generichash(digest, sizeof digest, message, size, nullptr, 0);
    message = digest;
    size = sizeof digest;
  }
  unsigned char signature[64];
  crypto_sign_detached(signature, nullptr, message, size, keys.secret_key);
  std::string raw = prehashed ? "ED" : "Ed";
  raw.append(reinterpret_cast<const char*>(keys.key_id), 8);
  raw.append(reinterpret_cast<const char*>(signature), 64);
  std::string global_message(reinterpret_cast<const char*>(signature), 64);
  global_message += trusted_comment;
  unsigned char global[64];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                       global_message.size(), keys.secret_key);
  return "untrusted comment: signature from minisign secret key\n" + shell::base64_encode(raw) +
         "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
         shell::base64_encode(std::string(reinterpret_cast<const char*>(global), 64)) + "\n";
}

}  // namespace testing_support
