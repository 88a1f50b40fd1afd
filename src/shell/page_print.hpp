#pragma once
// What a page asks of the printed sheet through its own @page rule. WebKitGTK lays a print
// out on the print operation's paper and margins, not the page's, so the window reads the
// rule and hands it to the operation.
#include <optional>
#include <string_view>

namespace shell {

struct PagePrint {
  bool letter = false;              // size: letter
  std::optional<double> margin_mm;  // one margin for every side
};

// Run in the page: the first @page rule's size and margin as JSON, or "" when there is none.
extern const char* const page_print_script;

// Reads what the script answered; anything unreadable asks for nothing.
PagePrint read_page_print(std::string_view answer);

}  // namespace shell
