#pragma once

// sameText tells whether the writer writes two values as the same bytes,
// without writing either. The writer's text reuse (TextReuse) takes an
// element's earlier text only on its word, so it follows the writer, not
// operator==, wherever the two part ways:
//  - floats are compared by their bits: 0.0 == -0.0, but the writer writes
//    `0` and `-0` (and a NaN, unequal even to itself, is the same as a NaN
//    of the same bits);
//  - a member left out when empty (omitEmpty) is the same in both when both
//    leave it out, whatever the empty values are (0 and -0 are both empty);
//  - what a record does not write (members outside its jsonFields, such as
//    Derived) is not compared.
// It reads the same field descriptions as the writer, so a new field is
// compared as soon as it is written.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "json/fields.h"

namespace lumakor::json {

template <class T>
bool sameText(const T& a, const T& b);

namespace detail {

template <class Sequence>
bool sameElements(const Sequence& a, const Sequence& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameText(a[i], b[i])) return false;
  }
  return true;
}

template <class T, class F>
bool sameMember(const T& a, const T& b, const F& f) {
  const auto& x = a.*(f.member);
  const auto& y = b.*(f.member);
  if (f.omitEmpty) {
    const bool leftOut = isEmpty(x);
    if (leftOut != isEmpty(y)) return false;
    if (leftOut) return true;
  }
  return sameText(x, y);
}

}  // namespace detail

template <class T>
bool sameText(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, std::string_view>) {
    return a == b;
  } else if constexpr (std::is_floating_point_v<T>) {
    // The writer writes the double; equal bits write equal text.
    return std::bit_cast<std::uint64_t>(static_cast<double>(a)) == std::bit_cast<std::uint64_t>(static_cast<double>(b));
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return std::string_view(a) == std::string_view(b);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || sameText(*a, *b);
  } else if constexpr (detail::IsList<T>::value) {
    if (a.isNull() != b.isNull()) return false;
    return a.sharesElementsWith(b) || detail::sameElements(a, b);
  } else if constexpr (detail::IsVector<T>::value) {
    return detail::sameElements(a, b);
  } else if constexpr (Record<T>) {
    return std::apply([&](const auto&... fields) { return (detail::sameMember(a, b, fields) && ...); },
                      T::jsonFields());
  } else {
    static_assert(sizeof(T) == 0, "type has no JSON form");
  }
}

}  // namespace lumakor::json
