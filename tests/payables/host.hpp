/*
 * Pairs a set of test books with a command runner opened on the same database file, so a test can
 * seed rows directly through the books and then compare the JSON a command answers.
 */
#pragma once
// The payables books open through the real command table, as the pages call it.
#include <optional>
#include <string>
#include <string_view>

#include "books.hpp"
#include "support/command_runner.hpp"

namespace payables_tests {

struct Host {
  Books books;
  // Must stay declared after books: members are built in declaration order and this initializer
  // reads books.dir.
  testing_support::CommandRunner runner{books.dir.path()};

  Host() { runner.open(books.dir / "books.sqlite"); }
  Json call(std::string_view name, const Json& args = Json::object()) { return runner.call(name, args.dump()); }
  Json line(const std::string& number, std::int64_t cents) {
    return {{"accountId", books.account(number)}, {"amountCents", cents}};
  }
  // A bill without a number carries an explicit JSON null for billNumber.
  Json bill(std::int64_t vendor, Json lines, std::optional<std::string> number = {}) {
    return {{"vendorId", vendor},
            {"billNumber", number ? Json(*number) : Json(nullptr)},
            {"billDate", "2025-03-01"},
            {"dueDate", "2025-03-31"},
            {"lines", std::move(lines)}};
  }
  std::int64_t vendor(const std::string& name) {
    return call("save_vendor", {{"vendor", {{"name", name}, {"termsDays", 30}, {"isActive", true}}}})
        .get<std::int64_t>();
  }
};

inline Json error(const std::string& message) { return "error: " + message; }

}  // namespace payables_tests
