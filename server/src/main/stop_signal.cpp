#include "main/stop_signal.h"

#include <pthread.h>

namespace lumakor {

StopSignal::StopSignal() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

void StopSignal::start(std::function<void()> onStop) {
  waiter_ = std::thread([this, onStop = std::move(onStop)] {
    int received = 0;
    sigwait(&signals_, &received);
    if (!released_) onStop();
  });
}

StopSignal::~StopSignal() { finish(); }

void StopSignal::finish() {
  if (!waiter_.joinable()) return;
  released_ = true;
  // Wakes the waiting thread if it still waits; the signal is blocked
  // everywhere, so it only ends the wait.
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

}  // namespace lumakor
