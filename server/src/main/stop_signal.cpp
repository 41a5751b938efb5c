#include "main/stop_signal.h"

#include <pthread.h>
#include <unistd.h>

namespace lumakor {

StopSignal::StopSignal() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  waiter_ = std::thread([this] { wait(); });
}

void StopSignal::start(std::function<void()> onStop) {
  MutexLock lock(mu_);
  onStop_ = std::move(onStop);
}

void StopSignal::wait() {
  int received = 0;
  sigwait(&signals_, &received);
  std::function<void()> onStop;
  {
    MutexLock lock(mu_);
    if (released_) return;
    // Still starting: the main thread may be deep in a read that nothing
    // interrupts, and there is nothing to finish.
    if (!onStop_) ::_exit(kExitStoppedDuringStartup);
    onStop = onStop_;
  }
  onStop();
}

StopSignal::~StopSignal() { finish(); }

void StopSignal::finish() {
  if (!waiter_.joinable()) return;
  {
    MutexLock lock(mu_);
    released_ = true;
  }
  // Wakes the waiting thread if it still waits; the signal is blocked
  // everywhere, so it only ends the wait.
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

}  // namespace lumakor
