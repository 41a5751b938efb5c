#pragma once

// ConnectionSlots keeps the open connections below a limit, so that the
// process never runs out of descriptors for the files it must open, and
// remembers in which order they began to wait for a request: at the limit, a
// new connection takes the place of the one that has waited longest. A
// client that keeps many connections open and idle can then never lock
// others out; without an idle one, the newcomer is turned away.
//
// It holds no lock: its owner serialises the calls.

#include <cstddef>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace lumakor::http {

template <class Key, class Value>
class ConnectionSlots {
 public:
  explicit ConnectionSlots(std::size_t limit) : limit_(limit) {}

  // admit registers `key` with `value`. At the limit it first gives up the
  // connection idle for longest, whose value it returns in `evicted` for
  // the caller to close; it returns false, and registers nothing, when no
  // connection is idle.
  bool admit(Key key, Value value, std::optional<Value>& evicted) {
    if (open_.size() >= limit_) {
      if (idle_.empty()) return false;
      auto oldest = open_.find(idle_.front());
      idle_.pop_front();
      oldest->second.idle = false;
      evicted = oldest->second.value;  // still open until its owner closes it
    }
    open_.insert_or_assign(key, Slot{std::move(value), {}, false});
    return true;
  }

  // idle says that `key` waits for a request; busy that it stopped waiting.
  void idle(Key key) {
    auto found = open_.find(key);
    if (found == open_.end() || found->second.idle) return;
    found->second.idleAt = idle_.insert(idle_.end(), key);
    found->second.idle = true;
  }
  void busy(Key key) {
    auto found = open_.find(key);
    if (found == open_.end() || !found->second.idle) return;
    idle_.erase(found->second.idleAt);
    found->second.idle = false;
  }

  // remove forgets a closed connection; false when it was not registered.
  bool remove(Key key) {
    auto found = open_.find(key);
    if (found == open_.end()) return false;
    if (found->second.idle) idle_.erase(found->second.idleAt);
    open_.erase(found);
    return true;
  }

  [[nodiscard]] std::size_t size() const { return open_.size(); }
  [[nodiscard]] bool empty() const { return open_.empty(); }
  [[nodiscard]] std::size_t limit() const { return limit_; }

  // forEach calls `visit` with the value of every registered connection.
  template <class Visit>
  void forEach(Visit visit) const {
    for (const auto& [key, slot] : open_) visit(slot.value);
  }

 private:
  struct Slot {
    Value value;
    typename std::list<Key>::iterator idleAt;
    bool idle = false;
  };

  std::size_t limit_;
  std::unordered_map<Key, Slot> open_;
  std::list<Key> idle_;  // the longest idle first
};

}  // namespace lumakor::http
