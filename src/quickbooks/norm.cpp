/*
 * Turns text into the key that look-ups and type tests compare.
 */
#include "quickbooks/norm.hpp"

#include "text/unicode.hpp"

namespace quickbooks::sheet {

std::string norm(std::string_view text) { return text::lower_full(text::collapse_white_space(text)); }

}  // namespace quickbooks::sheet
