#include "support/fake_program.hpp"

#include <cstring>

#include "shell/version_note.hpp"

namespace testing_support {
namespace {

template <class T>
void put(std::string& out, std::size_t at, const T& value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

std::size_t padded(std::size_t n) { return (n + 3) / 4 * 4; }

}  // namespace

std::string fake_program(std::string_view version, std::uint16_t machine, std::size_t filler) {
  std::string note;
  if (!version.empty()) {
    std::uint32_t head[3] = {sizeof(shell::version_note_owner), static_cast<std::uint32_t>(version.size() + 1),
                             shell::version_note_type};
    note.assign(reinterpret_cast<const char*>(head), sizeof head);
    note.append(shell::version_note_owner, sizeof(shell::version_note_owner));
    note.resize(padded(note.size()), '\0');
    note.append(version);
    note.resize(padded(note.size() + 1), '\0');
  }
  std::size_t sections = note.empty() ? 1 : 2;
  std::size_t table_at = sizeof(Elf64_Ehdr) + note.size() + filler;
  std::string out(table_at + sections * sizeof(Elf64_Shdr), '\0');
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = machine;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shoff = table_at;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = static_cast<std::uint16_t>(sections);
  put(out, 0, header);
  out.replace(sizeof(Elf64_Ehdr), note.size(), note);
  if (!note.empty()) {
    Elf64_Shdr section{};
    section.sh_type = SHT_NOTE;
    section.sh_flags = SHF_ALLOC;
    section.sh_offset = sizeof(Elf64_Ehdr);
    section.sh_size = note.size();
    section.sh_addralign = 4;
    put(out, table_at + sizeof(Elf64_Shdr), section);
  }
  return out;
}

}  // namespace testing_support
