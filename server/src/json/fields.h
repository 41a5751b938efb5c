#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "support/list.h"
#include "support/optional_box.h"

namespace lumakor::json {

// Field describes one JSON member of a record: its key, the record member it
// binds to, and whether it is left out of the JSON when empty (false, zero,
// the empty string, an absent optional or a list without elements).
//
// Every record lists its fields once, in declaration order, in a static
// `jsonFields()` function; the writer and both readers use that one list:
//
//   struct Site {
//     std::string id;
//     std::int64_t cameraCount = 0;
//     static constexpr auto jsonFields() {
//       return std::tuple{json::field("id", &Site::id),
//                         json::field("cameraCount", &Site::cameraCount)};
//     }
//   };
template <class Owner, class Member>
struct Field {
  std::string_view key;
  Member Owner::*member;
  bool omitEmpty;
};

// field declares a member that is always written.
template <class Owner, class Member>
constexpr Field<Owner, Member> field(std::string_view key, Member Owner::*member) {
  return {key, member, false};
}

// omitEmpty declares a member that is left out of the JSON when it is empty.
template <class Owner, class Member>
constexpr Field<Owner, Member> omitEmpty(std::string_view key, Member Owner::*member) {
  return {key, member, true};
}

// Record is satisfied by types that describe their JSON fields.
template <class T>
concept Record = requires {
  T::jsonFields();
};

// keysAscending is true when the record's keys are declared in ascending byte
// order. Objects that handlers build for one answer (the health answer, the
// bootstrap view, error envelopes, ...) must write their keys sorted; their
// records assert it with static_assert(json::keysAscending<T>()).
template <Record T>
constexpr bool keysAscending() {
  constexpr auto fields = T::jsonFields();
  return std::apply(
      [](const auto&... f) {
        std::string_view keys[] = {f.key...};
        for (std::size_t i = 1; i < sizeof...(f); ++i) {
          if (!(keys[i - 1] < keys[i])) return false;
        }
        return true;
      },
      fields);
}

namespace detail {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<OptionalBox<T>> : std::true_type {};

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
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();  // the lists of every kind
  } else {
    return false;  // records are never empty
  }
}

}  // namespace detail

}  // namespace lumakor::json
