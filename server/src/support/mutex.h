#pragma once

// Mutex and MutexLock: std::mutex and its guards as the thread-safety
// analysis sees them. libstdc++ does not annotate its locks, so members
// guarded by a std::mutex cannot be checked; these thin wrappers add the
// annotations and nothing else.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/thread_annotations.h"

namespace lumakor {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mu_.lock(); }
  void unlock() RELEASE() { mu_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mu_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mu_;
};

// MutexLock holds a Mutex for its scope. It may let go and take it again
// (unlock, lock), and waits on a condition variable with the lock held
// before and after, as std::unique_lock does.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : lock_(mu.mu_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void lock() ACQUIRE() { lock_.lock(); }
  void unlock() RELEASE() { lock_.unlock(); }

  // wait blocks until `changed` is notified (or wakes spuriously): callers
  // test their condition in a loop, where the analysis sees the lock held.
  void wait(std::condition_variable& changed) { changed.wait(lock_); }
  // waitUntil is wait with a deadline; false once the deadline has passed.
  template <class Clock, class Duration>
  bool waitUntil(std::condition_variable& changed, std::chrono::time_point<Clock, Duration> deadline) {
    return changed.wait_until(lock_, deadline) == std::cv_status::no_timeout;
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace lumakor
