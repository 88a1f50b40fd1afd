#pragma once
// The hash behind the asset table's perfect-hash look-up. The build-time generator and
// the run-time look-up must agree on it bit for bit, so it lives here once.
#include <cstdint>
#include <string_view>

namespace assets {

// FNV-1a, 64 bits, started from a seed the generator picks.
constexpr std::uint64_t path_hash(std::string_view path, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9e3779b97f4a7c15ull);
  for (unsigned char c : path) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  // Final mix so the high and low halves are both well spread.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Where one hash lands: its bucket, and its slot for a bucket's displacement d.
// slot_count is prime, so every step size walks all slots.
struct HashPlace {
  std::uint32_t bucket;
  std::uint32_t first;
  std::uint32_t step;
};

constexpr HashPlace hash_place(std::uint64_t h, std::uint32_t bucket_count, std::uint32_t slot_count) {
  return HashPlace{static_cast<std::uint32_t>((h >> 40) % bucket_count), static_cast<std::uint32_t>(h % slot_count),
                   slot_count > 1 ? static_cast<std::uint32_t>(((h >> 20) % (slot_count - 1)) + 1) : 1u};
}

constexpr std::uint32_t hash_slot(const HashPlace& p, std::uint32_t displacement, std::uint32_t slot_count) {
  return static_cast<std::uint32_t>((p.first + std::uint64_t(displacement) * p.step) % slot_count);
}

}  // namespace assets
