#include "support/background_work.h"

#include <utility>

#include "support/serving_thread.h"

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

BackgroundWork::Job& BackgroundWork::prepare(Jobs& jobs, std::function<void()> run) {
  return jobs.emplace_back(Job{std::move(run), nullptr});
}

void BackgroundWork::submit(Jobs jobs) noexcept {
  if (jobs.empty()) return;
  {
    MutexLock lock(mu_);
    pending_.splice(pending_.end(), jobs);
  }
  wake_.notify_one();
}

void BackgroundWork::run() {
  // Freeing a replaced state and copying events are never urgent.
  giveWay();
  Jobs taken;
  for (;;) {
    bool stopping = false;
    {
      MutexLock lock(mu_);
      while (pending_.empty() && !stopping_) lock.wait(wake_);
      taken.swap(pending_);
      stopping = stopping_;
    }
    // Outside the lock, so that submitting never waits for a job.
    for (Job& job : taken) {
      // A job only prepares or frees; one that fails (out of memory) leaves
      // nothing prepared, which its user already allows for.
      try {
        if (job.run) job.run();
      } catch (...) {
      }
    }
    taken.clear();  // what the jobs held is freed here
    if (stopping) return;
  }
}

}  // namespace lumakor
