#include "shell/package_check.hpp"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "shell/version_note.hpp"

namespace shell {
namespace {

static_assert(sizeof(void*) == 8, "update packages are 64-bit executables");

#if defined(__x86_64__)
constexpr std::uint16_t this_machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t this_machine = EM_AARCH64;
#else
#error "no ELF machine known for this processor"
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char this_byte_order = ELFDATA2LSB;
#else
constexpr unsigned char this_byte_order = ELFDATA2MSB;
#endif

// Larger note sections or section tables than these are not what a build of this program writes.
constexpr std::uint64_t max_note_section = 1 << 20;
constexpr std::uint64_t max_sections = 1 << 16;

std::unexpected<Error> not_a_program() {
  return fail(Error::shell("The downloaded update isn't a program for this computer, so it wasn't installed."));
}

class File {
public:
  explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool is_open() const { return fd_ >= 0; }
  // Exactly size bytes at offset, or none.
  std::optional<std::string> read_at(std::uint64_t offset, std::uint64_t size) const {
    std::string bytes(size, '\0');
    std::uint64_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n <= 0) return std::nullopt;
      done += static_cast<std::uint64_t>(n);
    }
    return bytes;
  }

private:
  int fd_;
};

std::uint32_t word_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::size_t padded(std::uint64_t size) { return static_cast<std::size_t>((size + 3) / 4 * 4); }

// The version in one note section's notes, when one of them is ours.
std::optional<std::string> version_in_notes(std::string_view notes) {
  std::size_t at = 0;
  while (notes.size() - at >= 12) {
    std::uint32_t owner_size = word_at(notes, at), text_size = word_at(notes, at + 4), type = word_at(notes, at + 8);
    std::size_t owner_at = at + 12, text_at = owner_at + padded(owner_size);
    if (owner_size > notes.size() || text_size > notes.size() || text_at + padded(text_size) > notes.size()) break;
    std::string_view owner = notes.substr(owner_at, owner_size);
    if (type == version_note_type && owner == std::string_view(version_note_owner, sizeof(version_note_owner))) {
      std::string_view text = notes.substr(text_at, text_size);
      while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
      return std::string(text);
    }
    at = text_at + padded(text_size);
  }
  return std::nullopt;
}

}  // namespace

Result<std::optional<std::string>> stated_version(const std::filesystem::path& path) {
  File file(path);
  if (!file.is_open()) return not_a_program();
  auto header_bytes = file.read_at(0, sizeof(Elf64_Ehdr));
  if (!header_bytes) return not_a_program();
  Elf64_Ehdr header;
  std::memcpy(&header, header_bytes->data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != this_byte_order || (header.e_type != ET_EXEC && header.e_type != ET_DYN) ||
      header.e_machine != this_machine)
    return not_a_program();
  if (header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum > max_sections)
    return std::optional<std::string>();
  auto table = file.read_at(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr));
  if (!table) return not_a_program();
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, table->data() + i * sizeof section, sizeof section);
    if (section.sh_type != SHT_NOTE || section.sh_size > max_note_section) continue;
    auto notes = file.read_at(section.sh_offset, section.sh_size);
    if (!notes) return not_a_program();
    if (auto version = version_in_notes(*notes)) return version;
  }
  return std::optional<std::string>();
}

Status check_package(const std::filesystem::path& file, const Version& running) {
  BEX_ASSIGN(auto stated, stated_version(file));
  auto version = stated ? parse_version(*stated) : Result<Version>(fail(Error::shell("")));
  if (!version)
    return fail(Error::shell("The downloaded update doesn't say which version it is, so it wasn't installed."));
  if (!newer_than(*version, running))
    return fail(Error::shell("The downloaded update is version " + *stated +
                             ", which isn't newer than this program's " + running.text() +
                             ", so it wasn't installed."));
  return {};
}

}  // namespace shell
