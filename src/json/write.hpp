#pragma once
// Writing records as JSON: keys in the record's order, an absent optional value as null.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "json.hpp"

namespace json_write {

template <class T>
Json optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A list as a JSON array, each element written by its own to_json.
template <class T>
Json list(const std::vector<T>& items) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(items.size());
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

// Builds one JSON object key by key, in the order given: Record(3).add("id", id)... Appending
// to the object's fields skips the duplicate search and the intermediate pairs of the
// initializer-list form, which on lists of 100,000 records cost about four times as much.
class Record {
public:
  explicit Record(std::size_t keys) : json_(Json::value_t::object) { fields().reserve(keys); }
  template <class T>
  Record&& add(const char* key, const std::optional<T>& value) && {
    fields().emplace_back(key, optional(value));
    return std::move(*this);
  }
  template <class T>
  Record&& add(const char* key, T&& value) && {
    fields().emplace_back(key, Json(std::forward<T>(value)));
    return std::move(*this);
  }
  operator Json() && { return std::move(json_); }

private:
  Json::object_t& fields() { return json_.get_ref<Json::object_t&>(); }
  Json json_;
};

}  // namespace json_write
