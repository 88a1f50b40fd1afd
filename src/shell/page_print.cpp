#include "shell/page_print.hpp"

#include <cstdlib>
#include <string>

#include "json.hpp"

namespace shell {

const char* const page_print_script = R"JS((() => {
  for (const sheet of document.styleSheets) {
    let rules;
    try { rules = sheet.cssRules; } catch { continue; }
    for (const rule of rules)
      if (rule instanceof CSSPageRule)
        return JSON.stringify({size: rule.style.getPropertyValue('size'), margin: rule.style.getPropertyValue('margin')});
  }
  return '';
})())JS";

namespace {

std::string trimmed_lower(std::string text) {
  std::string out;
  for (char c : text) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  auto first = out.find_first_not_of(" \t");
  auto last = out.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// "0", "0px", "6mm", "0.25in", "12pt": one length for every side, in millimetres.
std::optional<double> length_mm(const std::string& text) {
  if (text.empty() || text.find(' ') != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || value < 0) return std::nullopt;
  std::string unit(end);
  if (unit.empty()) return value == 0 ? std::optional<double>(0) : std::nullopt;
  if (unit == "mm") return value;
  if (unit == "cm") return value * 10;
  if (unit == "in") return value * 25.4;
  if (unit == "pt") return value * 25.4 / 72;
  if (unit == "px") return value * 25.4 / 96;
  return std::nullopt;
}

}  // namespace

PagePrint read_page_print(std::string_view answer) {
  PagePrint out;
  Json rule = Json::parse(answer, nullptr, false);
  if (!rule.is_object()) return out;
  std::string size = rule.contains("size") && rule["size"].is_string() ? trimmed_lower(rule["size"]) : "";
  out.letter = size == "letter" || size == "letter portrait" || size == "portrait letter";
  if (rule.contains("margin") && rule["margin"].is_string()) out.margin_mm = length_mm(trimmed_lower(rule["margin"]));
  return out;
}

}  // namespace shell
