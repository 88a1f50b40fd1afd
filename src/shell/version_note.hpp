#pragma once
// How a build states its version inside its own executable: an ELF note, owner "Bexlor",
// type 1, whose descriptor is the version text ending in NUL, in the section
// ".note.bexlor.version" (`readelf -n` shows it). The updater reads it from a downloaded
// package, so the version that counts is the one the signed file carries.
//   BEXLOR_VERSION_NOTE("0.7.7");   (or a constexpr char array) at namespace scope, in a file
//                                   that the executable surely links
#include <cstddef>
#include <cstdint>

namespace shell {

inline constexpr char version_note_owner[] = "Bexlor";
inline constexpr std::uint32_t version_note_type = 1;

template <std::size_t N>
struct VersionNote {
  std::uint32_t owner_size = sizeof(version_note_owner);
  std::uint32_t version_size = N;
  std::uint32_t type = version_note_type;
  char owner[(sizeof(version_note_owner) + 3) / 4 * 4] = {};
  char version[(N + 3) / 4 * 4] = {};  // notes pad their parts to 4 bytes

  constexpr explicit VersionNote(const char (&text)[N]) {
    for (std::size_t i = 0; i < sizeof(version_note_owner); ++i) owner[i] = version_note_owner[i];
    for (std::size_t i = 0; i < N; ++i) version[i] = text[i];
  }
};

}  // namespace shell

#define BEXLOR_VERSION_NOTE(text)                                                                               \
  [[gnu::used, gnu::section(".note.bexlor.version"), gnu::aligned(4)]] const ::shell::VersionNote<sizeof(text)> \
      bexlor_version_note {                                                                                     \
    text                                                                                                        \
  }
