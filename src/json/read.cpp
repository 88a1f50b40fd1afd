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

Fields::Fields(const Json& value, std::string_view record_name, Layout layout)
    : value_(value), record_name_(record_name) {
  sequence_ = layout == Layout::map_or_sequence && value.is_array();
  if (!sequence_ && !value.is_object()) status_ = invalid_type(value, record_name);
}

Reason Fields::wrong_length() const {
  return std::unexpected("invalid length " + std::to_string(value_.size()) + ", expected " + std::string(record_name_) +
                         " as a sequence of all its fields");
}

const Json* Fields::take(std::string_view key) {
  if (!sequence_) return find(key);
  if (taken_ >= value_.size()) {
    status_ = wrong_length();
    return nullptr;
  }
  return &value_[taken_++];
}

Read<void> Fields::done() const {
  if (status_ && sequence_ && taken_ != value_.size()) return wrong_length();
  return status_;
}

const Json* Fields::find(std::string_view key) const {
  auto it = value_.find(key);
  if (it == value_.end()) return nullptr;
  return &*it;
}

}  // namespace json_read
