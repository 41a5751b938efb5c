#pragma once

// StopSignal turns an interrupt (Ctrl+C) or terminate signal into a call on
// a thread of its own, where the server can be shut down with ordinary code
// rather than inside a signal handler.

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace lumakor {

class StopSignal {
 public:
  // StopSignal blocks SIGINT and SIGTERM in the calling thread; create it
  // before any other thread starts, so that every thread inherits the block
  // and the signals reach only the waiting thread.
  StopSignal();
  // The destructor releases the registration: it ends the wait when no
  // signal has come, and waits for onStop when one has.
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // start begins waiting; `onStop` runs on the waiting thread once the first
  // signal arrives.
  void start(std::function<void()> onStop);

 private:
  sigset_t signals_;
  std::atomic<bool> released_{false};
  std::thread waiter_;
};

}  // namespace lumakor
