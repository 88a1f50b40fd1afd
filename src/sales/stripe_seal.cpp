#include "sales/stripe_seal.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace sales::stripe {
namespace {

// The sealing key is part of the program on purpose: the key travels with the books, so a
// backup restored on another computer still connects. It keeps the key out of sight of anyone
// reading the file or its backups, not of someone who has both the file and the program.
constexpr std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> sealing_key = {
    0x6b, 0x1f, 0xd2, 0x94, 0x3a, 0xc7, 0x58, 0x0e, 0xb1, 0x72, 0x4d, 0xe9, 0x26, 0x83, 0xfa, 0x15,
    0x9c, 0x40, 0x6e, 0xd7, 0x0b, 0xa5, 0x38, 0xc1, 0x7f, 0x12, 0xe4, 0x5b, 0x96, 0x2d, 0x80, 0xbe};

// Bound to every sealed key, so a value sealed for another purpose doesn't open as one.
constexpr std::string_view label = "Bexlor Accounting Stripe key";
constexpr std::string_view prefix = "v1:";
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

void ensure_sodium() {
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium could not be started.");
}

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::string seal_key(std::string_view key) {
  ensure_sodium();
  std::vector<unsigned char> sealed(nonce_size + key.size() + tag_size);
  randombytes_buf(sealed.data(), nonce_size);
  unsigned long long sealed_size = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + nonce_size, &sealed_size, bytes(key), key.size(),
                                             bytes(label), label.size(), nullptr, sealed.data(), sealing_key.data());
  std::string text(sodium_base64_encoded_len(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), nonce_size + sealed_size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return std::string(prefix) + text;
}

std::optional<std::string> unseal_key(std::string_view stored) {
  ensure_sodium();
  if (!stored.starts_with(prefix)) return std::nullopt;
  stored.remove_prefix(prefix.size());
  if (stored.empty()) return std::nullopt;  // libsodium may not be handed a null buffer
  std::vector<unsigned char> sealed(stored.size());
  std::size_t sealed_size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(sealed.data(), sealed.size(), stored.data(), stored.size(), nullptr, &sealed_size, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != stored.data() + stored.size() || sealed_size < nonce_size + tag_size)
    return std::nullopt;
  std::string key(sealed_size - nonce_size - tag_size, '\0');
  unsigned long long key_size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(key.data()), &key_size, nullptr,
                                                 sealed.data() + nonce_size, sealed_size - nonce_size, bytes(label),
                                                 label.size(), sealed.data(), sealing_key.data()) != 0)
    return std::nullopt;
  key.resize(key_size);
  return key;
}

}  // namespace sales::stripe
