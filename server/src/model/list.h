#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace lumakor {

// List is the list type of every record: a sequence that also remembers
// whether it was ever set, because the wire and the state file keep a
// never-set list (`null`) apart from a set but empty one (`[]`).
//
// A default-constructed List is never set. Adding an element, assigning
// elements or calling markSet() makes it set; reset() makes it never set
// again.
//
// Copies share their elements until one of them is changed (copy on write):
// the repository copies the whole state for every change, and this keeps
// that copy proportional to the lists the change actually touches. Any
// non-const access detaches the list from its copies first, so code that only
// reads should hold a const List.
template <class T>
class List {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;
  List(std::initializer_list<T> items) : items_(std::make_shared<std::vector<T>>(items)) {}
  explicit List(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}

  // emptyList returns a set list without elements, written `[]`.
  static List emptyList() { return List(std::vector<T>{}); }

  [[nodiscard]] bool isNull() const { return items_ == nullptr; }
  [[nodiscard]] std::size_t size() const { return items_ ? items_->size() : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }

  const_iterator begin() const { return view().begin(); }
  const_iterator end() const { return view().end(); }
  iterator begin() { return mutableItems().begin(); }
  iterator end() { return mutableItems().end(); }

  const T& operator[](std::size_t i) const { return view()[i]; }
  T& operator[](std::size_t i) { return mutableItems()[i]; }
  const T& front() const { return view().front(); }
  const T& back() const { return view().back(); }
  T& front() { return mutableItems().front(); }
  T& back() { return mutableItems().back(); }

  void push_back(T item) { mutableItems().push_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return mutableItems().emplace_back(std::forward<Args>(args)...);
  }
  iterator erase(const_iterator first, const_iterator last) {
    // Translate positions: the iterators may point into storage that detaching replaces.
    auto from = first - view().begin();
    auto to = last - view().begin();
    auto& items = mutableItems();
    return items.erase(items.begin() + from, items.begin() + to);
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  void reserve(std::size_t n) { mutableItems().reserve(n); }

  // clear removes every element; the list stays set.
  void clear() { items_ = std::make_shared<std::vector<T>>(); }
  // markSet makes a never-set list set and empty; a set list is unchanged.
  void markSet() {
    if (!items_) items_ = std::make_shared<std::vector<T>>();
  }
  // reset makes the list never set.
  void reset() { items_.reset(); }

  // items returns the elements for reading (empty for a never-set list).
  [[nodiscard]] const std::vector<T>& items() const { return view(); }
  // mutableItems returns the elements for changing; the list becomes set and
  // stops sharing storage with its copies.
  std::vector<T>& mutableItems() {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    } else {
      // The last other owner may have let go on another thread just now; its
      // reads must be complete before this thread starts changing the elements.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *items_;
  }

  friend bool operator==(const List& a, const List& b) {
    if (a.isNull() != b.isNull()) return false;
    return a.items_ == b.items_ || a.view() == b.view();
  }

 private:
  const std::vector<T>& view() const {
    static const std::vector<T> kNone;
    return items_ ? *items_ : kNone;
  }

  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace lumakor
