#pragma once

// The one JSON reader of the system: it binds the first JSON value of a text
// directly into a record, using the record's field list (json/fields.h).
//
// Rules, shared by request bodies, the state file and the catalog file:
//  - member names match the record's keys exactly or, failing that, without
//    regard to letter case; when a member appears twice the last one wins
//    whole: an object value is read into an emptied field, so a repeated
//    object replaces the earlier one rather than adding to it;
//  - `null` leaves the field empty: an absent optional, a never-set list,
//    or the field's default value;
//  - integer fields take only integral literals that fit in 64 bits; float
//    fields take any number that fits in a double; numbers are converted from
//    the literal text;
//  - a value of the wrong JSON type is refused;
//  - bytes of a string that are not valid UTF-8 become U+FFFD, and so does
//    a \u escape of a UTF-16 surrogate that is not half of a pair;
//  - members that match no field are refused or ignored, as the caller says.
// A syntax error anywhere in the value takes precedence over a binding error,
// and running out of text inside the value is reported apart from both. After
// the first binding error nothing more is stored: the rest of the text is
// only checked for syntax.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/fields.h"
#include "json/packed_list.h"
#include "support/list.h"

namespace lumakor::json {

enum class UnknownMembers { refuse, ignore };

// ElementCheck judges the elements of a large list one by one as they are
// read, so that a list whose elements fail stops growing at the first one.
class ElementCheck {
 public:
  virtual ~ElementCheck() = default;
  // restart says that the list is set anew (its key given again): the
  // elements judged so far are gone.
  virtual void restart() = 0;
  // accept judges the element just read, the list's last. A refused element
  // is removed from the list and the rest of the array is skipped.
  virtual bool accept(const void* element) = 0;
};

struct ReadOptions {
  UnknownMembers unknownMembers = UnknownMembers::refuse;
  // largeList, when set, is a list of the target expected to take about
  // largeListElements elements: its storage is set aside once when its array
  // begins (in huge pages where the system offers them), instead of growing
  // and moving every element step by step. Past the estimate it doubles.
  const void* largeList = nullptr;
  std::size_t largeListElements = 0;
  // largeListCheck, when set, judges each element of largeList as it is read.
  ElementCheck* largeListCheck = nullptr;
  // stopAtFirstFailure stops reading at the first value that does not fit,
  // instead of reading on to let a later syntax error decide the message:
  // the outcome is then the first failure in the text, found without
  // reading the rest of it.
  bool stopAtFirstFailure = false;
};

struct ReadResult {
  enum class Outcome {
    ok,           // the first value was read into the target
    syntaxError,  // the text is not JSON
    incomplete,   // the text ended inside the first value (or held none)
    mismatch,     // well-formed JSON that does not fit the target
  };
  Outcome outcome = Outcome::ok;
  std::size_t consumed = 0;  // bytes read up to the end of the first value (and perhaps white space after it)
  std::string message;       // why it failed

  [[nodiscard]] bool ok() const { return outcome == Outcome::ok; }
};

// onlyWhitespace is true when `text` holds nothing but JSON white space
// (space, tab, carriage return, line feed).
bool onlyWhitespace(std::string_view text);

namespace detail {

struct TypeOps;

struct FieldEntry {
  std::string_view key;
  void* (*member)(void* record);
  const TypeOps* ops;
};

struct RecordOps {
  const FieldEntry* fields;
  std::size_t count;
};

// TypeOps tells the reader how to store each kind of JSON value into one C++
// type; a null function means that JSON type does not fit.
struct TypeOps {
  const char* name;             // for messages
  void (*reset)(void* target);  // back to the type's default value
  bool (*onString)(void* target, std::string_view value);
  bool (*onNumber)(void* target, std::string_view literal);
  bool (*onBool)(void* target, bool value);
  void* (*beginObject)(void* target);  // returns the record to fill, or nullptr
  const RecordOps* (*recordOps)();
  void* (*beginArray)(void* target);  // empties the list and returns it, or nullptr
  void (*reserve)(void* list, std::size_t elements);
  void* (*appendElement)(void* list);
  // endElement, when set, says that the element appendElement gave last is
  // whole: a packed list stores it only then.
  void (*endElement)(void* list);
  void (*removeLast)(void* list);
  const TypeOps* (*elementOps)();
};

// adviseHugePages asks the system to back the untouched storage at `data`
// with huge pages: a large list then costs one page fault per 2 MiB instead
// of one per 4 KiB as it fills. It is advice only and may change nothing.
void adviseHugePages(const void* data, std::size_t bytes);

bool parseInteger(std::string_view literal, std::int64_t& out);
bool parseDouble(std::string_view literal, double& out);

template <class T>
const TypeOps* opsFor();

template <Record R>
struct RecordTable {
  static constexpr auto fields = R::jsonFields();
  static constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;

  template <std::size_t I>
  using MemberType = std::remove_cvref_t<decltype(std::declval<R&>().*(std::get<I>(fields).member))>;

  template <std::size_t I>
  static void* access(void* record) {
    return &(static_cast<R*>(record)->*(std::get<I>(fields).member));
  }

  template <std::size_t... I>
  static std::array<FieldEntry, count> make(std::index_sequence<I...>) {
    return {FieldEntry{std::get<I>(fields).key, &access<I>, opsFor<MemberType<I>>()}...};
  }

  static const RecordOps* ops() {
    static const std::array<FieldEntry, count> entries = make(std::make_index_sequence<count>{});
    static const RecordOps table{entries.data(), count};
    return &table;
  }
};

template <class T>
struct Ops {
  static void reset(void* target) { *static_cast<T*>(target) = T{}; }
  static bool onString(void* target, std::string_view value) {
    if constexpr (std::is_same_v<T, std::string>) {
      static_cast<T*>(target)->assign(value);
      return true;
    } else if constexpr (IsOptional<T>::value) {
      auto& o = *static_cast<T*>(target);
      if (!o) o.emplace();
      return Ops<typename T::value_type>::onString(&*o, value);
    } else {
      return false;
    }
  }
  static bool onNumber(void* target, std::string_view literal) {
    if constexpr (std::is_same_v<T, std::int64_t>) {
      return parseInteger(literal, *static_cast<T*>(target));
    } else if constexpr (std::is_same_v<T, double>) {
      return parseDouble(literal, *static_cast<T*>(target));
    } else if constexpr (IsOptional<T>::value) {
      auto& o = *static_cast<T*>(target);
      if (!o) o.emplace();
      return Ops<typename T::value_type>::onNumber(&*o, literal);
    } else {
      return false;
    }
  }
  static bool onBool(void* target, bool value) {
    if constexpr (std::is_same_v<T, bool>) {
      *static_cast<T*>(target) = value;
      return true;
    } else if constexpr (IsOptional<T>::value) {
      auto& o = *static_cast<T*>(target);
      if (!o) o.emplace();
      return Ops<typename T::value_type>::onBool(&*o, value);
    } else {
      return false;
    }
  }
  static void* beginObject(void* target) {
    if constexpr (Record<T>) {
      return target;
    } else if constexpr (IsOptional<T>::value) {
      auto& o = *static_cast<T*>(target);
      if (!o) o.emplace();
      return Ops<typename T::value_type>::beginObject(&*o);
    } else {
      return nullptr;
    }
  }
  static const RecordOps* recordOps() {
    if constexpr (Record<T>) {
      return RecordTable<T>::ops();
    } else if constexpr (IsOptional<T>::value) {
      return Ops<typename T::value_type>::recordOps();
    } else {
      return nullptr;
    }
  }
  static void* beginArray(void* target) {
    if constexpr (IsList<T>::value || IsPackedList<T>::value) {
      static_cast<T*>(target)->clear();
      return target;
    } else {
      return nullptr;
    }
  }
  static void reserve(void* list, std::size_t elements) {
    if constexpr (IsList<T>::value) {
      auto& items = *static_cast<T*>(list);
      items.reserve(elements);
      adviseHugePages(std::as_const(items).items().data(), elements * sizeof(typename T::value_type));
    }
  }
  static void* appendElement(void* list) {
    if constexpr (IsList<T>::value) {
      return &static_cast<T*>(list)->emplace_back();
    } else if constexpr (IsPackedList<T>::value) {
      return &static_cast<T*>(list)->beginElement();
    } else {
      return nullptr;
    }
  }
  static constexpr void (*endElement())(void*) {
    if constexpr (IsPackedList<T>::value) {
      return [](void* list) { static_cast<T*>(list)->endElement(); };
    } else {
      return nullptr;
    }
  }
  static void removeLast(void* list) {
    if constexpr (IsList<T>::value) {
      auto& items = *static_cast<T*>(list);
      if (!items.empty()) items.erase(items.end() - 1);
    }
  }
  static const TypeOps* elementOps() {
    if constexpr (IsList<T>::value || IsPackedList<T>::value) {
      return opsFor<typename T::value_type>();
    } else {
      return nullptr;
    }
  }
  static constexpr const char* name() {
    if constexpr (std::is_same_v<T, std::string>)
      return "string";
    else if constexpr (std::is_same_v<T, bool>)
      return "boolean";
    else if constexpr (std::is_same_v<T, std::int64_t>)
      return "integer";
    else if constexpr (std::is_same_v<T, double>)
      return "number";
    else if constexpr (IsList<T>::value || IsPackedList<T>::value)
      return "array";
    else if constexpr (IsOptional<T>::value)
      return Ops<typename T::value_type>::name();
    else
      return "object";
  }
};

template <class T>
const TypeOps* opsFor() {
  static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                    std::is_same_v<T, double> || IsList<T>::value || IsPackedList<T>::value || IsOptional<T>::value ||
                    Record<T>,
                "type has no JSON form");
  static const TypeOps ops{Ops<T>::name(),     &Ops<T>::reset,         &Ops<T>::onString,    &Ops<T>::onNumber,
                           &Ops<T>::onBool,    &Ops<T>::beginObject,   &Ops<T>::recordOps,   &Ops<T>::beginArray,
                           &Ops<T>::reserve,   &Ops<T>::appendElement, Ops<T>::endElement(), &Ops<T>::removeLast,
                           &Ops<T>::elementOps};
  return &ops;
}

ReadResult readFirstValue(std::string_view text, void* target, const TypeOps* ops, const ReadOptions& options);

class ValueParser;

}  // namespace detail

// readFirstValue reads the first JSON value of `text` into `target`, a fresh
// record (or optional record) of the caller. What follows the value is left
// to the caller: see ReadResult::consumed and onlyWhitespace.
template <class T>
ReadResult readFirstValue(std::string_view text, T& target, const ReadOptions& options = {}) {
  return detail::readFirstValue(text, &target, detail::opsFor<T>(), options);
}

// ValueReader reads the first JSON value of a text that arrives in pieces,
// such as a file read a block at a time, into a fresh record of the caller,
// by the same rules and with the same outcome as readFirstValue: the whole
// text never has to be in memory at once. Give it the pieces in order with
// write, then call finish.
class ValueReader {
 public:
  template <class T>
  explicit ValueReader(T& target, const ReadOptions& options = {})
      : ValueReader(&target, detail::opsFor<T>(), options) {}
  ValueReader(const ValueReader&) = delete;
  ValueReader& operator=(const ValueReader&) = delete;
  ~ValueReader();

  // write reads the next piece of the text and returns how many of its bytes
  // the value took, with any white space after it: the whole piece until the
  // value ends (or once it failed), fewer when it ends inside this piece, and
  // none after that. Judging what follows the value is left to the caller.
  std::size_t write(std::string_view piece);

  // finish says that the text has ended and returns the outcome, with
  // `consumed` counted from the start of the first piece.
  ReadResult finish();

  // failed is true once the outcome is a failure whatever text follows: a
  // syntax error, or a value that does not fit the target. A reader that
  // stops at the first failure (ReadOptions) needs no more text then, and
  // finish gives that failure; otherwise the rest of the text may still let
  // a later syntax error, or the text ending inside the value, decide the
  // message.
  [[nodiscard]] bool failed() const;

 private:
  ValueReader(void* target, const detail::TypeOps* ops, const ReadOptions& options);

  std::unique_ptr<detail::ValueParser> parser_;
};

}  // namespace lumakor::json
