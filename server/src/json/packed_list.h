#pragma once

// PackedList is a list of records whose fields are all text, kept as one
// text with the end of each field in it, instead of one string object per
// field. A std::string costs 32 bytes even when empty, so a list read from
// a file of many tiny records ("[{},{},…]", three bytes a record) costs
// about twenty times the file as a List; packed, each field costs four
// bytes and its text, a few times the file at most.
//
// It reads like a List (isNull, size, empty, operator[] giving a record by
// value) and is read and written as a JSON array of those records: `null`
// when never set, `[]` when set and empty. Copies share the text until one
// of them changes (each change copies it when another copy holds it), so
// that a read-only list costs nothing to copy into an answer.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "json/fields.h"

namespace lumakor::json {

template <Record T>
class PackedList {
 public:
  using value_type = T;

  PackedList() = default;

  // emptyList returns a set list without elements, written `[]`.
  static PackedList emptyList() {
    PackedList list;
    list.storage_ = std::make_shared<Storage>();
    return list;
  }

  [[nodiscard]] bool isNull() const { return storage_ == nullptr; }
  [[nodiscard]] std::size_t size() const { return storage_ ? storage_->ends.size() / kFields : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }

  // operator[] returns a copy of the record at `index`.
  T operator[](std::size_t index) const {
    T record;
    std::size_t field = index * kFields;
    std::apply([&](const auto&... f) { ((record.*(f.member) = text(field++)), ...); }, T::jsonFields());
    return record;
  }

  void push_back(const T& record) {
    Storage& storage = owned();
    std::apply([&](const auto&... f) { (storage.add(record.*(f.member)), ...); }, T::jsonFields());
  }

  // clear leaves the list set and without elements.
  void clear() {
    if (storage_ && storage_.use_count() == 1) {
      storage_->text.clear();
      storage_->ends.clear();
    } else {
      storage_ = std::make_shared<Storage>();
    }
  }

  // reset makes the list never set.
  void reset() { storage_.reset(); }

  // The reader fills the element being read in place, then packs it:
  // beginElement gives an empty record to fill, endElement appends it.
  T& beginElement() {
    pending_ = T{};
    return pending_;
  }
  void endElement() { push_back(pending_); }

 private:
  static constexpr std::size_t kFields = std::tuple_size_v<decltype(T::jsonFields())>;
  static_assert(std::apply(
                    [](const auto&... f) {
                      return (
                          std::is_same_v<std::remove_cvref_t<decltype(std::declval<T&>().*(f.member))>, std::string> &&
                          ...);
                    },
                    T::jsonFields()),
                "a packed record has text fields only");

  struct Storage {
    std::string text;
    // The end of each field in `text`, record by record; four bytes suffice
    // for any text a process reads at start, and add() refuses more. A
    // deque grows in blocks, without the moment at which a vector holds its
    // old and its new storage at once.
    std::deque<std::uint32_t> ends;

    void add(std::string_view field) {
      if (text.size() + field.size() > UINT32_MAX) throw std::length_error("packed list text over 4 GiB");
      text.append(field);
      ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
  };

  [[nodiscard]] std::string_view text(std::size_t field) const {
    const std::size_t start = field == 0 ? 0 : storage_->ends[field - 1];
    return std::string_view(storage_->text).substr(start, storage_->ends[field] - start);
  }

  // owned returns storage that this list alone holds, copying what another
  // copy shares.
  Storage& owned() {
    if (!storage_) {
      storage_ = std::make_shared<Storage>();
    } else if (storage_.use_count() > 1) {
      storage_ = std::make_shared<Storage>(*storage_);
    }
    return *storage_;
  }

  std::shared_ptr<Storage> storage_;
  T pending_{};  // the element the reader is filling
};

namespace detail {

template <class T>
struct IsPackedList : std::false_type {};
template <class T>
struct IsPackedList<PackedList<T>> : std::true_type {};

}  // namespace detail

}  // namespace lumakor::json
