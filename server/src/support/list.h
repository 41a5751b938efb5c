#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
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
// The list owns its storage (a buffer, its capacity, and atomic counts of
// the elements published in it and of its holders) instead of sharing a
// std::vector, which promises nothing to a reader while another thread
// appends to it: here the buffer never moves, an append constructs an
// element where no copy reads and then publishes it, and every ordering is
// an atomic's. A list that finds itself the last holder reads the holder
// count with acquire ordering: the other holders' reads, released when they
// let go, then happen before its changes. ThreadSanitizer checks that
// ordering; it could not check the fence that a relaxed
// shared_ptr::use_count would need.
//
// An element constructor that throws leaves the list as it was.
template <class T>
class List {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  List() = default;
  List(std::initializer_list<T> items) : block_(copied(items.begin(), items.size())), size_(items.size()) {}
  explicit List(std::vector<T> items) : block_(moved(items.data(), items.size())), size_(items.size()) {}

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
  static List emptyList() {
    List list;
    list.markSet();
    return list;
  }

  [[nodiscard]] bool isNull() const { return block_ == nullptr; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  iterator begin() { return owned(); }
  iterator end() { return owned() + size_; }

  const T& operator[](std::size_t i) const { return data()[i]; }
  T& operator[](std::size_t i) { return owned()[i]; }
  const T& front() const { return data()[0]; }
  const T& back() const { return data()[size_ - 1]; }
  T& front() { return owned()[0]; }
  T& back() { return owned()[size_ - 1]; }

  void push_back(T item) { emplace_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (T* slot = appendShared(std::forward<Args>(args)...)) return *slot;
    if (block_ != nullptr && soleHolder()) {
      trimToSize();
      if (size_ < block_->capacity) {
        T* slot = std::construct_at(block_->elements + size_, std::forward<Args>(args)...);
        block_->count.store(++size_, std::memory_order_release);
        return *slot;
      }
    }
    return appendAnew(std::forward<Args>(args)...);
  }
  iterator erase(const_iterator first, const_iterator last) {
    // Positions, since detaching replaces the storage the iterators point into.
    const auto from = static_cast<std::size_t>(first - data());
    const auto to = static_cast<std::size_t>(last - data());
    if (block_ != nullptr && !soleHolder()) {
      // The copy leaves the erased elements out instead of copying them too.
      std::unique_ptr<Block> fresh(new Block(size_ - (to - from)));
      copyInto(*fresh, data(), from);
      copyInto(*fresh, data() + to, size_ - to);
      replace(fresh.release());
    } else {
      T* elements = owned();
      std::move(elements + to, elements + size_, elements + from);
      std::destroy(elements + size_ - (to - from), elements + size_);
      block_->count.store(size_ - (to - from), std::memory_order_release);
    }
    size_ -= to - from;
    return block_->elements + from;
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  void reserve(std::size_t n) {
    T* elements = owned();
    if (n <= block_->capacity) return;
    std::unique_ptr<Block> fresh(new Block(n));
    moveInto(*fresh, elements, size_);
    replace(fresh.release());
  }

  // clear removes every element; the list stays set.
  void clear() {
    replace(new Block(0));
    size_ = 0;
  }
  // markSet makes a never-set list set and empty; a set list is unchanged.
  void markSet() {
    if (!block_) block_ = new Block(0);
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
  // The count of a block while an element is being appended in place: no
  // list has that many elements, so no other append can claim the slot.
  static constexpr std::size_t kAppending = std::numeric_limits<std::size_t>::max();

  // Block is the storage that copies share: room for `capacity` elements,
  // which never moves, of which the first `count` are constructed. Each list
  // sees only the first size_ of them.
  struct Block {
    explicit Block(std::size_t room)
        : elements(room == 0 ? nullptr : std::allocator<T>().allocate(room)), capacity(room) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
      std::destroy_n(elements, count.load(std::memory_order_acquire));
      if (elements != nullptr) std::allocator<T>().deallocate(elements, capacity);
    }

    T* const elements;
    const std::size_t capacity;
    // How many elements are constructed, published with release once they
    // are, and read with acquire; kAppending while an append in place is
    // under way. An append in place claims the next slot by moving this from
    // the appender's size to kAppending, so that of two copies of equal size
    // only one can append in place.
    std::atomic<std::size_t> count{0};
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

  const T* data() const { return block_ ? block_->elements : nullptr; }

  // copyInto and moveInto construct `n` elements from `from` behind the
  // ones `block`, a block no other list holds yet, already has. moveInto
  // moves only when moving cannot throw. On a throw the block keeps what
  // it had, so deleting it destroys exactly the constructed elements.
  static void copyInto(Block& block, const T* from, std::size_t n) {
    const std::size_t count = block.count.load(std::memory_order_relaxed);
    std::uninitialized_copy_n(from, n, block.elements + count);
    block.count.store(count + n, std::memory_order_relaxed);
  }
  static void moveInto(Block& block, T* from, std::size_t n) {
    if constexpr (std::is_nothrow_move_constructible_v<T>) {
      const std::size_t count = block.count.load(std::memory_order_relaxed);
      std::uninitialized_move_n(from, n, block.elements + count);
      block.count.store(count + n, std::memory_order_relaxed);
    } else {
      copyInto(block, from, n);
    }
  }
  // copied and moved return a new block holding exactly the `n` elements
  // at `from`, copied or moved (when moving cannot throw) from there.
  static Block* copied(const T* from, std::size_t n) {
    std::unique_ptr<Block> block(new Block(n));
    copyInto(*block, from, n);
    return block.release();
  }
  static Block* moved(T* from, std::size_t n) {
    std::unique_ptr<Block> block(new Block(n));
    moveInto(*block, from, n);
    return block.release();
  }

  // trimToSize destroys the elements that abandoned copies appended behind
  // this list's, which are no one's any more. Only for the sole holder,
  // whose acquire in soleHolder ordered those appends before this.
  void trimToSize() {
    const std::size_t count = block_->count.load(std::memory_order_acquire);
    if (count <= size_) return;
    std::destroy(block_->elements + size_, block_->elements + count);
    block_->count.store(size_, std::memory_order_release);
  }

  // appendShared appends in place to storage that other copies share, when
  // this list sees all of it and it has room; nullptr when it may not.
  template <class... Args>
  T* appendShared(Args&&... args) {
    if (!block_ || soleHolder()) return nullptr;
    Block& block = *block_;
    std::size_t expected = size_;
    // Only the claim's winner constructs the slot, which no copy reads: each
    // sees at most size_ elements. The buffer itself never moves.
    if (size_ >= block.capacity || !block.count.compare_exchange_strong(expected, kAppending, std::memory_order_acquire,
                                                                        std::memory_order_relaxed)) {
      return nullptr;
    }
    T* slot = nullptr;
    try {
      slot = std::construct_at(block.elements + size_, std::forward<Args>(args)...);
    } catch (...) {
      block.count.store(size_, std::memory_order_release);
      throw;
    }
    block.count.store(++size_, std::memory_order_release);
    return slot;
  }

  // appendAnew appends into new storage with room to append in place later.
  // The new element is made first, since `args` may refer to an element of
  // this list; then the others are moved in when this list alone holds
  // them, or copied.
  template <class... Args>
  T& appendAnew(Args&&... args) {
    const bool alone = block_ != nullptr && soleHolder();
    std::unique_ptr<Block> fresh(new Block(size_ + std::max<std::size_t>(size_, 1)));
    T* slot = std::construct_at(fresh->elements + size_, std::forward<Args>(args)...);
    try {
      if (alone) {
        moveInto(*fresh, block_->elements, size_);
      } else {
        copyInto(*fresh, data(), size_);
      }
    } catch (...) {
      std::destroy_at(slot);
      throw;
    }
    fresh->count.store(++size_, std::memory_order_relaxed);
    replace(fresh.release());
    return *slot;
  }

  // owned returns the elements of storage that this list alone holds, with
  // exactly its elements, copying them from shared storage first.
  T* owned() {
    if (!block_) {
      block_ = new Block(0);
    } else if (!soleHolder()) {
      replace(copied(data(), size_));
    } else {
      // The last other holder may have let go on another thread just now;
      // soleHolder's acquire orders its reads before the changes that follow.
      trimToSize();
    }
    return block_->elements;
  }

  Block* block_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace lumakor
