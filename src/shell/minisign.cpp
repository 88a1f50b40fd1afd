#include "shell/minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
    return bad();
  auto raw = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return bad();
  MinisignSignature sig;
  if (raw->compare(0, 2, "ED") == 0)
    sig.prehashed = true;
  else if (raw->compare(0, 2, "Ed") != 0)
    return bad();
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  sig.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

namespace {

Result<MinisignSignature> signature_by(std::string_view signature_text, const MinisignPublicKey& key) {
  ensure_sodium();
  BEX_ASSIGN(MinisignSignature sig, parse_signature(signature_text));
  if (sig.key_id != key.key_id)
    return fail(Error::shell("The update was signed with key " + key_id_text(sig.key_id) + ", not the program's key " +
                             key_id_text(key.key_id) + "."));
  return sig;
}

// `signed_bytes`: the file itself for a legacy signature, its BLAKE2b-512 digest for a prehashed one.
Status verify_signed(const MinisignSignature& sig, std::string_view signed_bytes, const MinisignPublicKey& key) {
  if (crypto_sign_verify_detached(sig.signature.data(), reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                  signed_bytes.size(), key.key.data()) != 0)
    return fail(Error::shell("The update's signature doesn't match the downloaded file."));
  std::string global_message(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global_message += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0)
    return fail(Error::shell("The update signature's trusted comment has been altered."));
  return {};
}

using Digest = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

std::string_view view_of(const Digest& digest) { return {reinterpret_cast<const char*>(digest.data()), digest.size()}; }

Status file_failure(const std::filesystem::path& file) {
  return fail(Error::shell("Couldn't read the downloaded update " + file.string() + ": " + std::strerror(errno)));
}

// Reads the file in pieces, so a large package is never held in memory.
Result<Digest> file_digest(int fd, const std::filesystem::path& file) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<unsigned char> chunk(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(file_failure(file).error());
    if (n == 0) break;
    crypto_generichash_update(&state, chunk.data(), static_cast<unsigned long long>(n));
  }
  Digest digest;
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

}  // namespace

Status verify_signature(std::string_view data, std::string_view signature_text, const MinisignPublicKey& key) {
  BEX_ASSIGN(MinisignSignature sig, signature_by(signature_text, key));
  if (!sig.prehashed) return verify_signed(sig, data, key);
  Digest digest;
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  return verify_signed(sig, view_of(digest), key);
}

Status verify_file_signature(const std::filesystem::path& file, std::string_view signature_text,
                             const MinisignPublicKey& key, std::string_view file_name) {
  BEX_ASSIGN(MinisignSignature sig, signature_by(signature_text, key));
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file_failure(file);
  Status verified;
  if (sig.prehashed) {
    auto digest = file_digest(fd, file);
    verified = digest ? verify_signed(sig, view_of(*digest), key) : Status(std::unexpected(digest.error()));
  } else {
    // The legacy form signs the whole file: mapped, not read into memory.
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
      mapped = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (st.st_size == 0) {
      verified = verify_signed(sig, {}, key);
    } else if (mapped == MAP_FAILED) {
      verified = file_failure(file);
    } else {
      verified = verify_signed(sig, {static_cast<const char*>(mapped), static_cast<std::size_t>(st.st_size)}, key);
      ::munmap(mapped, static_cast<std::size_t>(st.st_size));
    }
  }
  ::close(fd);
  BEX_TRY(verified);
  return check_signed_file_name(sig, file_name);
}

Status check_signed_file_name(const MinisignSignature& sig, std::string_view file_name) {
  // minisign's own trusted comment is "timestamp:…<TAB>file:NAME[<TAB>hashed]".
  std::string_view rest = sig.trusted_comment;
  while (!rest.empty()) {
    auto tab = rest.find('\t');
    std::string_view field = rest.substr(0, tab);
    if (field.starts_with("file:") && field.substr(5) == file_name) return {};
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  return fail(Error::shell("The update's signature was made for another file than " + std::string(file_name) + "."));
}

}  // namespace shell
