#pragma once

// The one JSON writer of the system. It writes records in their declared
// field order (leaving out empty fields marked omitEmpty), lists as arrays
// (`null` when never set), optional values as `null` when absent, strings
// HTML-safe (<, >, & and U+2028/U+2029 escaped, invalid UTF-8 as U+FFFD),
// integers in plain decimal and floats in their shortest round-trip form.
// Output is compact, or indented by two spaces per level for the state file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "json/fields.h"
#include "model/list.h"

namespace lumakor::json {

// appendString writes `text` as a JSON string literal, quotes included.
void appendString(std::string& out, std::string_view text);
// appendDouble writes a float in the shortest form that reads back to the same
// value, with an exponent only below 1e-6 or from 1e21 (`1e-7`, `1e+21`).
void appendDouble(std::string& out, double value);
// appendInteger writes an integer in plain decimal.
void appendInteger(std::string& out, std::int64_t value);

namespace detail {

// isEmpty decides omitEmpty: false, zero, "", an absent optional, no elements.
template <class T>
bool isEmpty(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return !value;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value == 0;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value.empty();
  } else if constexpr (IsOptional<T>::value) {
    return !value.has_value();
  } else if constexpr (IsList<T>::value || IsVector<T>::value) {
    return value.empty();
  } else {
    return false;  // records are never empty
  }
}

class Writer {
 public:
  // indent < 0 writes compact JSON; otherwise `indent` spaces per level.
  Writer(std::string& out, int indent) : out_(out), indent_(indent) {}

  template <class T>
  void value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
      appendInteger(out_, static_cast<std::int64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
      appendDouble(out_, static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
      appendString(out_, v);
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
      appendString(out_, std::string_view(v));
    } else if constexpr (IsOptional<T>::value) {
      if (v.has_value()) {
        value(*v);
      } else {
        out_ += "null";
      }
    } else if constexpr (IsList<T>::value) {
      if (v.isNull()) {
        out_ += "null";
      } else {
        array(v.items());
      }
    } else if constexpr (IsVector<T>::value) {
      array(v);
    } else if constexpr (Record<T>) {
      object(v);
    } else {
      static_assert(sizeof(T) == 0, "type has no JSON form");
    }
  }

 private:
  template <class Vector>
  void array(const Vector& items) {
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    ++depth_;
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_ += ',';
      first = false;
      newline();
      value(item);
    }
    --depth_;
    newline();
    out_ += ']';
  }

  template <class T>
  void object(const T& record) {
    out_ += '{';
    ++depth_;
    bool any = false;
    std::apply([&](const auto&... fields) { (member(record, fields, any), ...); }, T::jsonFields());
    --depth_;
    if (any) newline();
    out_ += '}';
  }

  template <class T, class F>
  void member(const T& record, const F& f, bool& any) {
    const auto& v = record.*(f.member);
    if (f.omitEmpty && isEmpty(v)) return;
    if (any) out_ += ',';
    any = true;
    newline();
    appendString(out_, f.key);
    out_ += ':';
    if (indent_ >= 0) out_ += ' ';
    value(v);
  }

  void newline() {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth_ * indent_), ' ');
  }

  std::string& out_;
  int indent_;
  int depth_ = 0;
};

}  // namespace detail

// appendJson writes `value` as compact JSON at the end of `out`.
template <class T>
void appendJson(std::string& out, const T& value) {
  detail::Writer(out, -1).value(value);
}

// toJson returns `value` as compact JSON, without a trailing newline.
template <class T>
std::string toJson(const T& value) {
  std::string out;
  appendJson(out, value);
  return out;
}

// appendIndentedJson writes `value` at the end of `out` indented by two
// spaces per level, with `"key": value` members and no newline after the last
// bracket: the form of the state file. Appending lets the repository reuse
// one buffer, already large enough, for every rewrite of that file.
template <class T>
void appendIndentedJson(std::string& out, const T& value) {
  detail::Writer(out, 2).value(value);
}

// toIndentedJson returns `value` in the indented form of appendIndentedJson.
template <class T>
std::string toIndentedJson(const T& value) {
  std::string out;
  appendIndentedJson(out, value);
  return out;
}

}  // namespace lumakor::json
