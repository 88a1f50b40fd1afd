#pragma once
// Update packages for tests: an ELF executable's header with the version note a build of the
// program carries, and as much filler as asked. The updater's checks read no more than that.
#include <cstddef>
#include <cstdint>
#include <elf.h>
#include <string>
#include <string_view>

namespace testing_support {

#if defined(__aarch64__)
inline constexpr std::uint16_t this_machine = EM_AARCH64;
#else
inline constexpr std::uint16_t this_machine = EM_X86_64;
#endif

// An empty version leaves the note out.
std::string fake_program(std::string_view version, std::uint16_t machine = this_machine, std::size_t filler = 0);

}  // namespace testing_support
