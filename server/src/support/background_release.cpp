/*
 * A single worker thread drops the values that release queues, taking the whole queue at once
 * under the mutex and freeing it after unlocking; the destructor sets stopping_, wakes the thread
 * and joins it.
 */
#include "support/background_release.h"

#include <utility>

namespace lumakor {

BackgroundRelease::BackgroundRelease() : thread_([this] { run(); }) {}

BackgroundRelease::~BackgroundRelease() {
  {
    MutexLock lock(mu_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BackgroundRelease::release(std::shared_ptr<const void> value) {
  if (!value) return;
  {
    MutexLock lock(mu_);
    pending_.push_back(std::move(value));
  }
  wake_.notify_one();
}

void BackgroundRelease::run() {
  std::vector<std::shared_ptr<const void>> taken;
  for (;;) {
    bool stopping = false;
    {
      MutexLock lock(mu_);
      while (pending_.empty() && !stopping_) lock.wait(wake_);
      taken.swap(pending_);
      stopping = stopping_;
    }
    // Freed outside the lock, so that handing over never waits for it.
    taken.clear();
    // The stop flag is acted on only after the last batch is freed, so nothing queued before
    // destruction is left held.
    if (stopping) return;
  }
}

}  // namespace lumakor
