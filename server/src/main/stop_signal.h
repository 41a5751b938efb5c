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
  // The destructor finishes, if that was not done.
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // start begins waiting; `onStop` runs on the waiting thread once the first
  // signal arrives.
  void start(std::function<void()> onStop);

  // finish ends the wait when no signal has come, and otherwise waits for
  // onStop to return. Call it before anything that onStop uses goes away.
  void finish();

 private:
  sigset_t signals_;
  std::atomic<bool> released_{false};
  std::thread waiter_;
};

}  // namespace lumakor
