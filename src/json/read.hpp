#pragma once
// Reading typed values out of JSON, with the reader's descriptions of a mismatch:
// "invalid type: {found}, expected {wanted}" and "invalid value: {found}, expected {wanted}".
// Records read themselves through a `read_record(const Json&, T&)` found by argument lookup,
// using Fields below.
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"

namespace json_read {

using Reason = std::unexpected<std::string>;
template <class T>
using Read = std::expected<T, std::string>;

// How the reader describes a value it found.
std::string describe(const Json& value);
Reason invalid_type(const Json& found, std::string_view expected);
Reason invalid_value(const Json& found, std::string_view expected);

template <class T>
struct Reader;  // specialised per type

template <class T>
Read<T> read(const Json& value) {
  return Reader<T>::read(value);
}

template <>
struct Reader<std::string> {
  static Read<std::string> read(const Json& v) {
    if (!v.is_string()) return invalid_type(v, "a string");
    return v.get<std::string>();
  }
};

// Any JSON value, taken as it is.
template <>
struct Reader<Json> {
  static Read<Json> read(const Json& v) { return v; }
};

template <>
struct Reader<bool> {
  static Read<bool> read(const Json& v) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    return v.get<bool>();
  }
};

template <>
struct Reader<double> {
  static Read<double> read(const Json& v) {
    if (!v.is_number()) return invalid_type(v, "f64");
    return v.get<double>();
  }
};

// Integers: a float or a non-number is the wrong type; an integer outside the range is the wrong value.
template <class Int>
Read<Int> read_integer(const Json& v, std::string_view name) {
  if (!v.is_number_integer()) return invalid_type(v, name);
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return invalid_value(v, name);
    return static_cast<Int>(u);
  }
  auto s = v.get<std::int64_t>();
  if (s < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())))
    return invalid_value(v, name);
  return static_cast<Int>(s);
}

template <>
struct Reader<std::int64_t> {
  static Read<std::int64_t> read(const Json& v) { return read_integer<std::int64_t>(v, "i64"); }
};
template <>
struct Reader<std::int32_t> {
  static Read<std::int32_t> read(const Json& v) { return read_integer<std::int32_t>(v, "i32"); }
};
template <>
struct Reader<std::uint32_t> {
  static Read<std::uint32_t> read(const Json& v) { return read_integer<std::uint32_t>(v, "u32"); }
};
template <>
struct Reader<std::uint16_t> {
  static Read<std::uint16_t> read(const Json& v) { return read_integer<std::uint16_t>(v, "u16"); }
};
template <>
struct Reader<std::uint8_t> {
  static Read<std::uint8_t> read(const Json& v) { return read_integer<std::uint8_t>(v, "u8"); }
};

template <class T>
struct Reader<std::optional<T>> {
  static Read<std::optional<T>> read(const Json& v) {
    if (v.is_null()) return std::optional<T>();
    auto inner = Reader<T>::read(v);
    if (!inner) return std::unexpected(inner.error());
    return std::optional<T>(std::move(*inner));
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static Read<std::vector<T>> read(const Json& v) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto element = Reader<T>::read(item);
      if (!element) return std::unexpected(element.error());
      out.push_back(std::move(*element));
    }
    return out;
  }
};

// The generic case: a record type with read_record(const Json&, T&) -> Read<void>.
template <class T>
struct Reader {
  static Read<T> read(const Json& v) {
    T out{};
    auto done = read_record(v, out);
    if (!done) return std::unexpected(done.error());
    return out;
  }
};

// Reads the fields of one record: `Fields f(json, "struct CustomerInput")`, then
// `f.get("name", rec.name)`; the first failure sticks and is returned by `done()`.
// With Layout::map_or_sequence the record may also come as a sequence holding exactly its
// values in the order they are read (null for an absent optional one).
class Fields {
public:
  enum class Layout { map, map_or_sequence };
  // record_name must outlive the reader (a literal, as every caller gives).
  Fields(const Json& value, std::string_view record_name, Layout layout = Layout::map);

  template <class T>
  Fields& get(std::string_view key, T& out) {
    if (!status_) return *this;
    const Json* field = take(key);
    if (!status_) return *this;
    if (!field) {
      if constexpr (is_optional<T>::value) {
        out = std::nullopt;
      } else {
        status_ = std::unexpected("missing field `" + std::string(key) + "`");
      }
      return *this;
    }
    auto read_value = Reader<T>::read(*field);
    if (!read_value) {
      status_ = std::unexpected(read_value.error());
      return *this;
    }
    out = std::move(*read_value);
    return *this;
  }

  // A field that may be absent and then keeps the default the record already holds (in a
  // sequence every field stands).
  template <class T>
  Fields& get_or_default(std::string_view key, T& out) {
    if (!status_ || (!sequence_ && !find(key))) return *this;
    return get(key, out);
  }

  // A sequence with values left over fails here.
  Read<void> done() const;

private:
  template <class T>
  struct is_optional : std::false_type {};
  template <class T>
  struct is_optional<std::optional<T>> : std::true_type {};
  const Json* find(std::string_view key) const;
  // The field's value: by key in a map, the next value in a sequence.
  const Json* take(std::string_view key);
  Reason wrong_length() const;
  const Json& value_;
  std::string_view record_name_;
  bool sequence_ = false;
  std::size_t taken_ = 0;  // values of a sequence read so far
  Read<void> status_;
};

}  // namespace json_read
