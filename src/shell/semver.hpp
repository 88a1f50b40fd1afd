#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build), ordered by
// semantic-versioning precedence: the build part never counts.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace shell {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::string build;

  std::string text() const;
};

// Accepts a leading "v" as release tags often carry one.
Result<Version> parse_version(std::string_view text);

std::strong_ordering compare(const Version& a, const Version& b);
inline bool newer_than(const Version& a, const Version& b) { return compare(a, b) == std::strong_ordering::greater; }

}  // namespace shell
