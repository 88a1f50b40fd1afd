#pragma once
// Throw-away minisign key pairs and signatures for tests, in the files' own text forms.
#include <string>
#include <string_view>

namespace testing_support {

struct MinisignKeys {
  std::string public_key_file;    // "untrusted comment: ...\nRW...\n"
  std::string public_key_base64;  // the file's text in Base64, as the configuration carries it
  std::string key_id_hex;
  unsigned char key_id[8];
  unsigned char public_key[32];
  unsigned char secret_key[64];
};

MinisignKeys make_minisign_keys();

// The signature file's text; prehashed signs the BLAKE2b-512 digest ("ED"), else the data ("Ed").
std::string minisign_sign(const MinisignKeys& keys, std::string_view data, bool prehashed = true,
                          std::string_view trusted_comment = "timestamp:1800000000\tfile:bexlor-accounting");

}  // namespace testing_support
