#pragma once
// minisign public keys and signatures (Ed25519), checked with libsodium. Both signature
// forms are taken: "Ed" signs the file itself, "ED" signs its BLAKE2b-512 digest. The
// trusted comment is covered by the second (global) signature.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"

namespace shell {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Upper-case hexadecimal, as minisign prints a key id.
std::string key_id_text(const KeyId& id);

// Takes the public-key file's text, its Base64 form (how the configuration carries it),
// or the bare key line.
Result<MinisignPublicKey> parse_public_key(std::string_view text);
// Takes the signature file's text or its Base64 form (how an update manifest carries it).
Result<MinisignSignature> parse_signature(std::string_view text);

// Checks data against a signature text: the key id, the signature and the trusted comment.
Status verify_signature(std::string_view data, std::string_view signature_text, const MinisignPublicKey& key);
// The same for a file, read in pieces (or mapped, for the legacy form); the trusted comment
// must also name the file as file_name (check_signed_file_name).
Status verify_file_signature(const std::filesystem::path& file, std::string_view signature_text,
                             const MinisignPublicKey& key, std::string_view file_name);
// A signature made by minisign for one file carries "file:NAME" among the tab-separated fields
// of its trusted comment; a signature for some other file of the signer's is not the package's.
Status check_signed_file_name(const MinisignSignature& sig, std::string_view file_name);

}  // namespace shell
