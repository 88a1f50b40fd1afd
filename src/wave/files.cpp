// Getting the three files of a Wave export: out of the .zip Wave downloads, or a chosen
// accounting.csv with its two companions from the same folder.
#include <fstream>
#include <iterator>
#include <sstream>

#include "files/zip_reading.hpp"
#include "text/unicode.hpp"
#include "wave/export.hpp"

namespace wave {
namespace {

namespace fs = std::filesystem;
using Reason = std::unexpected<std::string>;

std::unexpected<Error> unreadable(std::string_view reason) {
  return invalid("Couldn't read the Wave export: " + std::string(reason));
}

// The upper half of code page 437, the encoding of ZIP names not flagged as UTF-8.
constexpr char32_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x25A0};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string entry_name(std::string_view raw) {
  if (text::is_valid_utf8(raw)) return std::string(raw);
  std::string out;
  for (unsigned char c : raw) append_utf8(out, c < 0x80 ? char32_t{c} : cp437_high[c - 0x80]);
  return out;
}

// What the entry really inflates to, stopping at the limit: a declared size says nothing
// about a hostile entry.
std::expected<std::string, std::string> inflate(::zip_t* archive, zip_uint64_t index) {
  zip_reading::EntryFile entry{zip_fopen_index(archive, index, 0)};
  if (!entry.handle) return Reason(zip_strerror(archive));
  std::string bytes;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    zip_int64_t got = zip_fread(entry.handle, buffer.data(), buffer.size());
    if (got < 0) return Reason(zip_file_strerror(entry.handle));
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > max_entry_bytes)
      return Reason("a file in it is larger than 256 MiB when unpacked");
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

Result<Files> read_archive(const fs::path& path) {
  int code = 0;
  zip_reading::Archive archive{zip_open(path.c_str(), ZIP_RDONLY, &code)};
  if (!archive.handle) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    return unreadable(reason);
  }
  std::optional<std::string> accounting, vendors, customers;
  zip_int64_t count = zip_get_num_entries(archive.handle, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_reading::EntryFile probe{zip_fopen_index(archive.handle, index, 0)};
    if (!probe.handle) return unreadable(zip_strerror(archive.handle));
    const char* raw = zip_get_name(archive.handle, index, ZIP_FL_ENC_RAW);
    if (!raw) return unreadable(zip_strerror(archive.handle));
    std::string name = entry_name(raw);
    auto slash = name.rfind('/');
    std::string base = text::lower_full(slash == std::string::npos ? name : name.substr(slash + 1));
    std::optional<std::string>* slot = base == "accounting.csv"  ? &accounting
                                       : base == "vendors.csv"   ? &vendors
                                       : base == "customers.csv" ? &customers
                                                                 : nullptr;
    if (!slot) continue;
    auto bytes = inflate(archive.handle, index);
    if (!bytes) return unreadable(bytes.error());
    *slot = std::move(*bytes);
  }
  if (!accounting)
    return invalid(
        "That zip doesn't have Wave's accounting.csv in it. In Wave, use Settings → Data Export → Export all "
        "transactions as CSV.");
  return Files{std::move(*accounting), std::move(vendors), std::move(customers)};
}

std::expected<std::string, std::string> read_whole(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Reason(std::make_error_code(std::errc::is_a_directory).message());
  std::ifstream in(path, std::ios::binary);
  if (!in) return Reason(std::error_code(errno, std::generic_category()).message());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Reason(std::make_error_code(std::errc::io_error).message());
  return bytes;
}

std::optional<std::string> read_beside(const fs::path& chosen, const char* name) {
  auto bytes = read_whole(chosen.parent_path() / name);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

Result<Files> read_files(const fs::path& path) {
  const std::string file_name = path.filename().string();
  auto dot = file_name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : file_name.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) extension.clear();
  extension = text::lower_full(extension);
  if (extension == "zip") return read_archive(path);
  if (extension != "csv")
    return invalid(
        "Choose the .zip that Wave's \"Export all transactions as CSV\" downloads, or the accounting.csv inside it.");
  auto accounting = read_whole(path);
  if (!accounting) return unreadable(accounting.error());
  return Files{std::move(*accounting), read_beside(path, "vendors.csv"), read_beside(path, "customers.csv")};
}

}  // namespace wave
