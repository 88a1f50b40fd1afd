#pragma once
// Unicode-aware text handling for names and registration numbers typed by the user.
// Everything goes through ICU so that non-ASCII blanks and letters are treated properly.
#include <string>
#include <string_view>

namespace text {

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);
// The text without the White_Space characters at its start and end.
std::string trim_white_space(std::string_view text);
// Whether any White_Space character occurs in the text.
bool contains_white_space(std::string_view text);
// Every White_Space character removed and the rest upper-cased by the full mapping.
std::string compact_upper(std::string_view text);
// The whole text lowered by the full Unicode mapping (root locale).
std::string lower_full(std::string_view text);
// The whole text raised by the full Unicode mapping (root locale): ß becomes SS.
std::string upper_full(std::string_view text);
// The number of Unicode code points (a malformed byte counts as one).
std::size_t code_point_count(std::string_view text);
// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);
// The words between runs of White_Space, joined by single spaces.
std::string collapse_white_space(std::string_view text);

// Only the letters and digits (Unicode Alphabetic and numeric characters) of the text.
std::string letters_and_digits(std::string_view text);
// The first, or the last, count code points, never cutting a UTF-8 sequence.
std::string first_code_points(std::string_view text, std::size_t count);
std::string last_code_points(std::string_view text, std::size_t count);

}  // namespace text
