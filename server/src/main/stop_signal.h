#pragma once

// StopSignal turns an interrupt (Ctrl+C), terminate or hangup (a closed
// terminal) signal into a call on a thread of its own, where the server can
// be shut down with ordinary code rather than inside a signal handler.

#include <signal.h>

#include <functional>
#include <thread>

#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {

class StopSignal {
 public:
  // A signal that arrives before start ends the process at once with this
  // status, the status of a graceful stop: start-up only reads the state
  // file and the catalog (or writes a new state file whole and renames it
  // into place), so nothing is lost and no file is left half written, and
  // reading a large state file or catalog would otherwise keep an operator
  // who asked to stop waiting.
  static constexpr int kExitStoppedDuringStartup = 0;

  // StopSignal blocks SIGINT, SIGTERM and SIGHUP in the calling thread and
  // starts waiting for them. Create it before any other thread starts, so
  // that every thread inherits the block and the signals reach only the
  // waiting thread.
  StopSignal();
  // The destructor finishes, if that was not done.
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // start says that the process serves: from now on the first signal runs
  // `onStop` on the waiting thread instead of ending the process.
  void start(std::function<void()> onStop) EXCLUDES(mu_);

  // finish ends the wait when no signal has come, and otherwise waits for
  // onStop to return. Call it before anything that onStop uses goes away.
  void finish();

 private:
  void wait() EXCLUDES(mu_);

  sigset_t signals_;
  Mutex mu_;
  std::function<void()> onStop_ GUARDED_BY(mu_);
  bool released_ GUARDED_BY(mu_) = false;
  std::thread waiter_;  // last: it reads the members above
};

}  // namespace lumakor
