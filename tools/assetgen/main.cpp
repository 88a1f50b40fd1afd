// bexlor-assetgen BUILD_DIR OUT_CPP
// Turns the pages' build output into C++: every file Brotli-compressed, the script hash
// list for a content-security policy, and a perfect-hash map of the paths. The output
// file is rewritten only when its text changes, so an unchanged build compiles nothing.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/path_hash.hpp"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/index.html"
  std::string bytes;
  std::string compressed;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_text(const std::string& path) {
  for (const char* ext : {".html", ".js", ".css", ".json", ".txt", ".svg", ".md"})
    if (path.ends_with(ext)) return true;
  return false;
}

std::string brotli(const std::string& bytes, bool text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return {};
  out.resize(size);
  return out;
}

std::string script_hash(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

// A C++ string literal of arbitrary bytes; three-digit octal escapes never swallow what follows.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  std::size_t line = 0;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      ++line;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
      line += 4;
    }
    if (line >= 120) {
      out += "\"\n\"";
      line = 0;
    }
  }
  out += "\"";
  return out;
}

bool is_prime(std::uint32_t n) {
  if (n < 2) return false;
  for (std::uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

struct PerfectHash {
  std::uint64_t seed = 0;
  std::uint32_t bucket_count = 1;
  std::uint32_t slot_count = 2;
  std::vector<std::uint32_t> displacement;
  std::vector<std::uint32_t> slot_entry;  // index + 1, 0 empty
};

// Hash and displace: place the fullest buckets first, each with the first displacement
// that puts all its paths in free, distinct slots.
std::optional<PerfectHash> try_build(const std::vector<File>& files, std::uint64_t seed, std::uint32_t slots,
                                     std::uint32_t buckets) {
  PerfectHash ph;
  ph.seed = seed;
  ph.slot_count = slots;
  ph.bucket_count = buckets;
  ph.displacement.assign(buckets, 0);
  ph.slot_entry.assign(slots, 0);
  std::vector<assets::HashPlace> places;
  std::vector<std::vector<std::uint32_t>> members(buckets);
  for (std::uint32_t i = 0; i < files.size(); ++i) {
    places.push_back(assets::hash_place(assets::path_hash(files[i].path, seed), buckets, slots));
    members[places.back().bucket].push_back(i);
  }
  std::vector<std::uint32_t> order(buckets);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return members[a].size() > members[b].size(); });
  for (std::uint32_t b : order) {
    if (members[b].empty()) break;
    bool placed = false;
    for (std::uint32_t d = 0; d < slots && !placed; ++d) {
      std::vector<std::uint32_t> taken;
      bool ok = true;
      for (std::uint32_t i : members[b]) {
        std::uint32_t s = assets::hash_slot(places[i], d, slots);
        if (ph.slot_entry[s] != 0 || std::find(taken.begin(), taken.end(), s) != taken.end()) {
          ok = false;
          break;
        }
        taken.push_back(s);
      }
      if (!ok) continue;
      for (std::size_t k = 0; k < taken.size(); ++k) ph.slot_entry[taken[k]] = members[b][k] + 1;
      ph.displacement[b] = d;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return ph;
}

std::optional<PerfectHash> build_hash(const std::vector<File>& files) {
  std::uint32_t slots = static_cast<std::uint32_t>(files.size() + files.size() / 4 + 2);
  while (!is_prime(slots)) ++slots;
  std::uint32_t buckets = static_cast<std::uint32_t>(std::max<std::size_t>(1, files.size() / 3));
  for (std::uint64_t seed = 0; seed < 1000; ++seed)
    if (auto ph = try_build(files, seed, slots, buckets)) return ph;
  return std::nullopt;
}

template <class T>
std::string number_list(const std::vector<T>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += std::to_string(values[i]) + "u,";
    out += (i % 16 == 15) ? "\n  " : " ";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bexlor-assetgen BUILD_DIR OUT_CPP\n";
    return 2;
  }
  fs::path root = argv[1];
  fs::path out_path = argv[2];
  if (!fs::is_regular_file(root / "index.html")) {
    std::cerr << "bexlor-assetgen: " << (root / "index.html").string() << " is missing; build the pages first\n";
    return 1;
  }
  if (sodium_init() < 0) {
    std::cerr << "bexlor-assetgen: libsodium failed to start\n";
    return 1;
  }

  std::vector<File> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    File f;
    f.path = "/" + fs::relative(entry.path(), root).generic_string();
    f.bytes = read_all(entry.path());
    f.compressed = brotli(f.bytes, is_text(f.path));
    if (f.compressed.empty() && !f.bytes.empty()) {
      std::cerr << "bexlor-assetgen: could not compress " << f.path << "\n";
      return 1;
    }
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });

  std::vector<std::string> hashes;
  for (const auto& f : files)
    if (f.path.ends_with(".js")) hashes.push_back(script_hash(f.bytes));
  std::sort(hashes.begin(), hashes.end());

  auto ph = build_hash(files);
  if (!ph) {
    std::cerr << "bexlor-assetgen: no perfect hash found for " << files.size() << " paths\n";
    return 1;
  }

  std::ostringstream o;
  o << "// Generated by bexlor-assetgen from the pages' build output. Do not edit.\n"
    << "#include \"assets/generated_table.hpp\"\n\n"
    << "namespace assets::generated {\nnamespace {\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    o << "// " << files[i].path << "\nconst char data_" << i << "[] =\n" << literal(files[i].compressed) << ";\n";
  o << "}  // namespace\n\n";
  o << "const Asset table[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    o << "  {" << literal(files[i].path) << ", std::string_view(data_" << i << ", " << files[i].compressed.size()
      << ")},\n";
  if (files.empty()) o << "  {},\n";
  o << "};\n";
  std::vector<std::uint32_t> sizes;
  for (const auto& f : files) sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
  o << "const std::uint32_t sizes[] = {\n  " << number_list(sizes) << "0u};\n";
  o << "const std::size_t count = " << files.size() << ";\n\n";
  o << "const std::string_view script_hashes[] = {\n";
  for (const auto& h : hashes) o << "  " << literal(h) << ",\n";
  o << "  {}};\n";
  o << "const std::size_t script_hash_count = " << hashes.size() << ";\n\n";
  o << "const std::uint64_t seed = " << ph->seed << "u;\n";
  o << "const std::uint32_t bucket_count = " << ph->bucket_count << "u;\n";
  o << "const std::uint32_t slot_count = " << ph->slot_count << "u;\n";
  o << "const std::uint32_t displacement[] = {\n  " << number_list(ph->displacement) << "0u};\n";
  o << "const std::uint32_t slot_entry[] = {\n  " << number_list(ph->slot_entry) << "0u};\n";
  o << "\n}  // namespace assets::generated\n";

  std::string text = o.str();
  if (fs::exists(out_path) && read_all(out_path) == text) return 0;
  fs::create_directories(out_path.parent_path());
  fs::path tmp = out_path;
  tmp += ".partial";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) {
      std::cerr << "bexlor-assetgen: could not write " << tmp.string() << "\n";
      return 1;
    }
  }
  fs::rename(tmp, out_path);
  return 0;
}
