#pragma once
// What the build generates from the pages' build output (asset_data.cpp in the build's
// generated folder). Only asset_table.cpp reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/asset_table.hpp"

namespace assets::generated {

extern const Asset table[];          // sorted by path
extern const std::uint32_t sizes[];  // uncompressed size of each entry
extern const std::size_t count;
extern const std::string_view script_hashes[];
extern const std::size_t script_hash_count;

// Perfect hash: a path's bucket gives a displacement, which gives its slot;
// slot_entry holds the table index + 1 (0 for an empty slot).
extern const std::uint64_t seed;
extern const std::uint32_t bucket_count;
extern const std::uint32_t slot_count;
extern const std::uint32_t displacement[];
extern const std::uint32_t slot_entry[];

}  // namespace assets::generated
