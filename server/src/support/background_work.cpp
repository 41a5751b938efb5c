#include "support/background_work.h"

#include <utility>

namespace lumakor {

BackgroundWork::BackgroundWork() : thread_([this] { run(); }) {}

BackgroundWork::~BackgroundWork() {
  {
    MutexLock lock(mu_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BackgroundWork::post(std::function<void()> job) {
  {
    MutexLock lock(mu_);
    pending_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BackgroundWork::release(std::shared_ptr<const void> value) {
  if (value) post([held = std::move(value)] {});
}

void BackgroundWork::run() {
  std::vector<std::function<void()>> taken;
  for (;;) {
    bool stopping = false;
    {
      MutexLock lock(mu_);
      while (pending_.empty() && !stopping_) lock.wait(wake_);
      taken.swap(pending_);
      stopping = stopping_;
    }
    // Outside the lock, so that posting never waits for a job.
    for (auto& job : taken) job();
    taken.clear();  // what the jobs held is freed here
    if (stopping) return;
  }
}

}  // namespace lumakor
