#pragma once

// The one JSON writer of the system. It writes records in their declared
// field order (leaving out empty fields marked omitEmpty), lists as arrays
// (`null` when never set), optional values as `null` when absent, strings
// HTML-safe (<, >, & and U+2028/U+2029 escaped, invalid UTF-8 as U+FFFD),
// integers in plain decimal and floats in their shortest round-trip form.
// Output is compact, or indented by two spaces per level for the state file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "json/fields.h"
#include "json/packed_list.h"
#include "json/same_text.h"
#include "support/list.h"

namespace lumakor::json {

// appendString writes `text` as a JSON string literal, quotes included.
void appendString(std::string& out, std::string_view text);
// appendDouble writes a float in the shortest form that reads back to the same
// value, with an exponent only below 1e-6 or from 1e21 (`1e-7`, `1e+21`).
void appendDouble(std::string& out, double value);
// appendInteger writes an integer in plain decimal.
void appendInteger(std::string& out, std::int64_t value);

// TextReuse carries the text of long lists from one write of a document to
// the next, for a writer that rewrites the same, slowly changing document
// (the state file). A list found again in the same storage, at the same
// depth and with at least as many elements, reuses the text of the elements
// written before and writes only the ones added since. A list in new storage
// (one of its elements was changed, which copies the list) is compared
// element by element with the list written last under the same key at the
// same depth, and reuses the text of every element that is written as the
// same bytes as the one at its position (sameText; operator== would take
// -0 for 0). Each entry holds the list's storage, so those elements
// cannot change while it exists: any change to them detaches the list into
// new storage. Entries that a write did not meet are dropped after it.
class TextReuse {
 public:
  // Lists shorter than this are written anew every time.
  static constexpr std::size_t kMinElements = 64;

  struct Entry {
    std::shared_ptr<const void> storage;
    const void* elements = nullptr;        // the first element in `storage`
    const std::type_info* type = nullptr;  // of the list
    std::string_view key;                  // of the member that holds the list
    int depth = 0;
    std::size_t count = 0;          // elements the text covers
    std::string text;               // from after the opening bracket to the end of the last element
    std::vector<std::size_t> ends;  // where the text of each element ends in `text`
    bool met = false;
  };

  // find returns the entry for a list's storage and depth, or nullptr.
  Entry* find(const void* storage, int depth) {
    for (Entry& entry : entries_) {
      if (entry.storage.get() == storage && entry.depth == depth) return &entry;
    }
    return nullptr;
  }
  // earlier returns an entry not yet met in this write for a list of the
  // same type under the same key and at the same depth, or nullptr.
  Entry* earlier(const std::type_info& type, std::string_view key, int depth) {
    for (Entry& entry : entries_) {
      if (!entry.met && *entry.type == type && entry.key == key && entry.depth == depth) return &entry;
    }
    return nullptr;
  }
  Entry& add() { return entries_.emplace_back(); }
  void beginWrite() {
    for (Entry& entry : entries_) entry.met = false;
  }
  void endWrite() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.met; });
  }

 private:
  std::list<Entry> entries_;  // a list: entries keep their place while nested lists add theirs
};

namespace detail {

// The longest key a record may have.
inline constexpr std::size_t kMaxKeyLength = 64;

// plainKeys is true when every key of the record is at most kMaxKeyLength
// bytes of printable ASCII that appendString would copy unchanged: no
// quote, backslash, <, > or &.
template <Record T>
constexpr bool plainKeys() {
  return std::apply(
      [](const auto&... f) {
        auto plain = [](std::string_view key) {
          if (key.size() > kMaxKeyLength) return false;
          for (char c : key) {
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') return false;
          }
          return true;
        };
        return (plain(f.key) && ...);
      },
      T::jsonFields());
}

class Writer {
 public:
  // indent < 0 writes compact JSON; otherwise `indent` spaces per level.
  Writer(std::string& out, int indent, TextReuse* reuse = nullptr) : out_(out), indent_(indent), reuse_(reuse) {}

  template <class T>
  void value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? std::string_view("true") : std::string_view("false");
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
      } else if (reuse_ != nullptr && v.size() >= TextReuse::kMinElements) {
        reusingArray(v);
      } else {
        array(v.items());
      }
    } else if constexpr (IsVector<T>::value) {
      array(v);
    } else if constexpr (IsPackedList<T>::value) {
      if (v.isNull()) {
        out_ += "null";
      } else {
        array(v);
      }
    } else if constexpr (Record<T>) {
      object(v);
    } else {
      static_assert(sizeof(T) == 0, "type has no JSON form");
    }
  }

 private:
  // array writes the elements of a span, a vector or a packed list (whose
  // records are made one at a time, as they are written).
  template <class Items>
  void array(const Items& items) {
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    ++depth_;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ',';
      newline();
      value(items[i]);
    }
    --depth_;
    newline();
    out_ += ']';
  }

  // reusingArray writes a long list, taking the text of the elements that
  // an earlier write of the same storage covered, or of the elements written
  // alike to those of the list written last in its place.
  template <class L>
  void reusingArray(const L& list) {
    const std::string_view key = key_;
    out_ += '[';
    ++depth_;
    std::shared_ptr<const void> storage = list.storage();
    TextReuse::Entry* entry = reuse_->find(storage.get(), depth_);
    const std::size_t begin = out_.size();
    std::size_t from = 0;
    std::size_t kept = 0;  // bytes of the entry's text that stay as they are
    if (entry != nullptr && entry->count <= list.size()) {
      out_ += entry->text;
      from = entry->count;
      kept = entry->text.size();
    } else {
      TextReuse::Entry* earlier = entry == nullptr ? reuse_->earlier(typeid(L), key, depth_) : nullptr;
      if (earlier != nullptr) from = reuseSame(list, *earlier);
      if (entry == nullptr) entry = earlier != nullptr ? earlier : &reuse_->add();
      entry->storage = std::move(storage);
      entry->type = &typeid(L);
      entry->key = key;
      entry->depth = depth_;
      entry->ends.resize(from);
    }
    for (std::size_t i = from; i < list.size(); ++i) {
      if (i > 0) out_ += ',';
      newline();
      value(list[i]);
      entry->ends.push_back(out_.size() - begin);
    }
    entry->text.resize(kept);
    entry->text.append(out_, begin + kept, std::string::npos);
    entry->elements = list.items().data();
    entry->count = list.size();
    entry->met = true;
    --depth_;
    newline();
    out_ += ']';
  }

  // reuseSame writes the elements of `list` at the positions that the list
  // `earlier` describes has as well: from its text where the two elements
  // are written alike (sameText: not merely equal, as 0 and -0 are), anew
  // where they are not. It returns how many it wrote and leaves where each
  // ends in `earlier.ends`.
  template <class L>
  std::size_t reuseSame(const L& list, TextReuse::Entry& earlier) {
    const auto* before = static_cast<const typename L::value_type*>(earlier.elements);
    const std::size_t common = std::min(earlier.count, list.size());
    const std::size_t begin = out_.size();
    std::vector<std::size_t> ends;
    ends.reserve(list.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (sameText(list[i], before[i])) {
        const std::size_t start = i == 0 ? 0 : earlier.ends[i - 1];
        out_.append(earlier.text, start, earlier.ends[i] - start);
      } else {
        if (i > 0) out_ += ',';
        newline();
        value(list[i]);
      }
      ends.push_back(out_.size() - begin);
    }
    earlier.ends = std::move(ends);
    return common;
  }

  template <class T>
  void object(const T& record) {
    static_assert(plainKeys<T>(), "keys are written as they are, so they must need no escaping");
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
    if (indent_ >= 0) {
      if (any) out_ += ',';
      breakLine();
    }
    // The comma, the quoted key and the colon go out in one piece.
    char prefix[kMaxKeyLength + 5];
    std::size_t length = 0;
    if (any && indent_ < 0) prefix[length++] = ',';
    key_ = f.key;
    prefix[length++] = '"';
    std::memcpy(prefix + length, f.key.data(), f.key.size());
    length += f.key.size();
    prefix[length++] = '"';
    prefix[length++] = ':';
    if (indent_ >= 0) prefix[length++] = ' ';
    out_.append(prefix, length);
    any = true;
    value(v);
  }

  void newline() {
    if (indent_ >= 0) breakLine();
  }

  void breakLine() {
    // A line break and the indentation in one append while they fit the
    // prepared text, which covers every level the state file reaches.
    static constexpr std::string_view kBreak = "\n                                                                ";
    const auto width = static_cast<std::size_t>(depth_ * indent_);
    if (width < kBreak.size()) {
      out_.append(kBreak.data(), width + 1);
    } else {
      out_ += '\n';
      out_.append(width, ' ');
    }
  }

  std::string& out_;
  int indent_;
  TextReuse* reuse_;
  int depth_ = 0;
  std::string_view key_;  // of the member being written: where a long list stands in the document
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

// appendIndentedJson with `reuse` writes the same text, taking what it can
// from the text of the previous write through `reuse` (see TextReuse).
template <class T>
void appendIndentedJson(std::string& out, const T& value, TextReuse& reuse) {
  reuse.beginWrite();
  detail::Writer(out, 2, &reuse).value(value);
  reuse.endWrite();
}

// toIndentedJson returns `value` in the indented form of appendIndentedJson.
template <class T>
std::string toIndentedJson(const T& value) {
  std::string out;
  appendIndentedJson(out, value);
  return out;
}

}  // namespace lumakor::json
