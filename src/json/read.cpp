#include "json/read.hpp"

namespace json_read {

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Reason invalid_type(const Json& found, std::string_view expected) {
  return std::unexpected("invalid type: " + describe(found) + ", expected " + std::string(expected));
}

Reason invalid_value(const Json& found, std::string_view expected) {
  return std::unexpected("invalid value: " + describe(found) + ", expected " + std::string(expected));
}

Fields::Fields(const Json& value, std::string_view record_name) : value_(value) {
  if (!value.is_object()) status_ = invalid_type(value, record_name);
}

const Json* Fields::find(std::string_view key) const {
  auto it = value_.find(key);
  if (it == value_.end()) return nullptr;
  return &*it;
}

}  // namespace json_read
