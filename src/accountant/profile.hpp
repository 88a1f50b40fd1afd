#pragma once
// The accountant's profile: who changes are from. It belongs to the computer, not to any books,
// so it lives in the settings file.
#include <filesystem>
#include <optional>
#include <string>

#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace accountant {

struct Sender {
  std::string name;
  std::optional<std::string> firm;

  // "{name} ({firm})" when the firm has something besides white space, else the name.
  std::string label() const;
};

Json to_json(const Sender& sender);
// An object with "name" and "firm", or an array of the two.
json_read::Read<void> read_record(const Json& value, Sender& out);

// The saved profile; an empty name when none was saved.
Sender load_profile(const std::filesystem::path& data_dir);
// Trims both; a blank firm removes the saved one. Other settings stay as they are.
Status save_profile(const std::filesystem::path& data_dir, const Sender& profile);

}  // namespace accountant
