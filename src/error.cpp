#include "error.hpp"

#include <sqlite3.h>

#include "json.hpp"

namespace {
constexpr std::string_view accountant_copy_text =
    "This is an accountant's copy, so it only takes journal entries and new accounts, which you send "
    "back to your client. Anything else has to be changed in your client's own books.";
}

Error Error::database(int result_code, std::string_view message) {
  return Error(Kind::Database, std::string(message), result_code);
}

Error Error::database(sqlite3* handle) { return database(sqlite3_extended_errcode(handle), sqlite3_errmsg(handle)); }

std::string Error::message() const {
  switch (kind_) {
    case Kind::NoCompany: return "No company is open";
    case Kind::Database:
      if (code_ >= 0 && (code_ & 0xff) == SQLITE_AUTH) return std::string(accountant_copy_text);
      return text_;
    default: return text_;
  }
}

std::string Error::to_json() const {
  try {
    return Json(message()).dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return Json(std::string(e.what())).dump();
  }
}
