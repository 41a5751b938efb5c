#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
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
//
// Appending is the exception: a list that sees all of its shared storage
// appends in place, behind the elements its copies see, as long as the
// storage has room. So appending one audit entry to a long history neither
// copies the history nor disturbs a reader of the previous state.
//
// Copies may live on different threads (snapshots of one state are read by
// many requests at once); one List object is used by one thread at a time.
// The storage counts its holders itself rather than through shared_ptr, so
// that a list that finds itself the last holder can read that count with
// acquire ordering: the other holders' reads, released when they let go,
// then happen before its changes. ThreadSanitizer checks that ordering; it
// could not check the fence that a relaxed shared_ptr::use_count would need.
template <class T>
class List {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  List() = default;
  List(std::initializer_list<T> items) : List(std::vector<T>(items)) {}
  explicit List(std::vector<T> items) : block_(new Block(std::move(items))), size_(block_->items.size()) {}

  List(const List& other) : block_(hold(other.block_)), size_(other.size_) {}
  List(List&& other) noexcept : block_(std::exchange(other.block_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  List& operator=(const List& other) {
    if (this == &other) return *this;
    replace(hold(other.block_));
    size_ = other.size_;
    return *this;
  }
  List& operator=(List&& other) noexcept {
    if (this == &other) return *this;
    replace(std::exchange(other.block_, nullptr));
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~List() { release(block_); }

  // emptyList returns a set list without elements, written `[]`.
  static List emptyList() { return List(std::vector<T>{}); }

  [[nodiscard]] bool isNull() const { return block_ == nullptr; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  iterator begin() { return owned().data(); }
  iterator end() { return owned().data() + size_; }

  const T& operator[](std::size_t i) const { return data()[i]; }
  T& operator[](std::size_t i) { return owned()[i]; }
  const T& front() const { return data()[0]; }
  const T& back() const { return data()[size_ - 1]; }
  T& front() { return owned().front(); }
  T& back() { return owned().back(); }

  void push_back(T item) { emplace_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (T* slot = appendShared(std::forward<Args>(args)...)) return *slot;
    std::vector<T>& items = owned(true);
    items.emplace_back(std::forward<Args>(args)...);
    block_->used.store(items.size(), std::memory_order_relaxed);
    ++size_;
    return items.back();
  }
  iterator erase(const_iterator first, const_iterator last) {
    // Translate positions: the iterators may point into storage that detaching replaces.
    auto from = first - begin_const();
    auto to = last - begin_const();
    std::vector<T>& items = owned();
    auto next = items.erase(items.begin() + from, items.begin() + to);
    block_->used.store(items.size(), std::memory_order_relaxed);
    size_ = items.size();
    return items.data() + (next - items.begin());
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  void reserve(std::size_t n) { owned().reserve(n); }

  // clear removes every element; the list stays set.
  void clear() {
    replace(new Block());
    size_ = 0;
  }
  // markSet makes a never-set list set and empty; a set list is unchanged.
  void markSet() {
    if (!block_) block_ = new Block();
  }
  // reset makes the list never set.
  void reset() {
    replace(nullptr);
    size_ = 0;
  }

  // items returns the elements for reading (none for a never-set list).
  [[nodiscard]] std::span<const T> items() const { return {data(), size_}; }

  // sharesElementsWith is true when both lists show the same elements
  // because one is a copy of the other that neither changed since.
  [[nodiscard]] bool sharesElementsWith(const List& other) const {
    return block_ == other.block_ && size_ == other.size_;
  }

  // storage identifies the shared storage of the elements, for keeping what
  // is derived from them: holding it keeps the first size() elements as they
  // are, since any change to them then detaches the list first.
  [[nodiscard]] std::shared_ptr<const void> storage() const {
    if (!block_) return nullptr;
    return std::shared_ptr<const void>(hold(block_), [](Block* block) { release(block); });
  }

  friend bool operator==(const List& a, const List& b) {
    if (a.isNull() != b.isNull() || a.size_ != b.size_) return false;
    return a.block_ == b.block_ || std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // Block is the storage that copies share. Its first `used` elements are
  // constructed; each list sees only the first size_ of them.
  struct Block {
    Block() = default;
    explicit Block(std::vector<T> elements) : items(std::move(elements)), used(items.size()) {}
    std::vector<T> items;
    // How many elements exist: an append in place claims the next one by
    // moving this from the appender's size to one more, so that of two
    // copies of equal size only one can append in place.
    std::atomic<std::size_t> used{0};
    // How many lists and storage() handles hold the block; the last to let
    // go deletes it.
    std::atomic<std::size_t> holders{1};
  };

  static Block* hold(Block* block) {
    // A new holder comes from an existing one, which keeps the block alive
    // meanwhile: the count needs no ordering here.
    if (block) block->holders.fetch_add(1, std::memory_order_relaxed);
    return block;
  }
  static void release(Block* block) {
    // Release: this holder's reads of the elements happen before the changes
    // of a list that then finds itself the only holder (soleHolder), and
    // before the deletion by the last one.
    if (block && block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }
  void replace(Block* block) { release(std::exchange(block_, block)); }
  // soleHolder is true when no other list or handle holds the storage; the
  // acquire pairs with the release of every holder that let go.
  [[nodiscard]] bool soleHolder() const { return block_->holders.load(std::memory_order_acquire) == 1; }

  const T* data() const { return block_ ? block_->items.data() : nullptr; }
  const T* begin_const() const { return data(); }

  // appendShared appends in place to storage that other copies share, when
  // this list sees all of it and it has room; nullptr when it may not.
  template <class... Args>
  T* appendShared(Args&&... args) {
    if (!block_ || soleHolder()) return nullptr;
    Block& block = *block_;
    std::size_t expected = size_;
    // Only the claim's winner writes the vector, and without reallocating,
    // so the elements the copies read never move.
    if (size_ >= block.items.capacity() || !block.used.compare_exchange_strong(expected, size_ + 1)) return nullptr;
    try {
      block.items.emplace_back(std::forward<Args>(args)...);
    } catch (...) {
      block.used.store(size_);
      throw;
    }
    return &block.items[size_++];
  }

  // owned returns storage that this list alone holds, with exactly its
  // elements, copying them from shared storage first. A copy made for
  // appending leaves room to append in place later.
  std::vector<T>& owned(bool forAppend = false) {
    if (!block_) {
      block_ = new Block();
    } else if (!soleHolder()) {
      std::vector<T> copy;
      copy.reserve(forAppend ? std::max<std::size_t>(2 * size_, 4) : size_);
      copy.assign(data(), data() + size_);
      replace(new Block(std::move(copy)));
    } else {
      // The last other holder may have let go on another thread just now;
      // soleHolder's acquire orders its reads before the changes below.
      std::vector<T>& items = block_->items;
      // Elements that an abandoned copy appended are no one's any more.
      if (items.size() > size_) items.erase(items.begin() + static_cast<std::ptrdiff_t>(size_), items.end());
      block_->used.store(size_, std::memory_order_relaxed);
    }
    return block_->items;
  }

  Block* block_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace lumakor
