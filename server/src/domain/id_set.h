#pragma once

// A set of event ids for the reports' "only the first event of an id counts"
// rule, checked once per event on every report.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace lumakor {

// IdSet holds views of ids that live in a state which outlives the set. It
// is sized once for the ids it will see, so adding one never allocates:
// open addressing with linear probing over a power-of-two table kept at most
// half full.
class IdSet {
 public:
  explicit IdSet(std::size_t expected) {
    std::size_t capacity = kMinCapacity;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.resize(capacity);
  }

  // insert adds `id` and is true when the set did not hold it yet. At most
  // the expected number of ids may be added.
  bool insert(std::string_view id) {
    // A default view marks a free slot; an empty id must not look like one.
    if (id.data() == nullptr) id = kEmpty;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(id)&mask;; at = (at + 1) & mask) {
      std::string_view& slot = slots_[at];
      if (slot.data() == nullptr) {
        slot = id;
        return true;
      }
      if (slot == id) return false;
    }
  }

 private:
  static constexpr std::size_t kMinCapacity = 16;
  static constexpr std::string_view kEmpty = "";
  std::vector<std::string_view> slots_;
};

}  // namespace lumakor
