#pragma once

// BackgroundWork runs jobs one after another on a thread of its own, for
// work that a writer would otherwise do on the way to its answer: freeing a
// large value it replaced (the last holder pays for freeing all of it), or
// preparing what the next change will need.
//
// Jobs are made in two steps so that a writer can hand them over at a point
// where nothing may fail: prepare allocates them (and may throw), and submit
// only links them into the queue.

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {

class BackgroundWork {
 public:
  // Job is one piece of work: `run` is called on the thread, then the job
  // is destroyed there, with what `held` holds.
  struct Job {
    std::function<void()> run;
    std::shared_ptr<const void> held;
  };
  using Jobs = std::list<Job>;

  BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Runs the jobs still waiting, then stops the thread.
  ~BackgroundWork();

  // prepare adds a job to `jobs`, for submitting later, and returns it, so
  // that what it is to hold can be moved into `held` when that is known.
  static Job& prepare(Jobs& jobs, std::function<void()> run = nullptr);

  // submit queues the prepared `jobs`. It allocates nothing and cannot fail.
  void submit(Jobs jobs) noexcept EXCLUDES(mu_);

 private:
  void run() EXCLUDES(mu_);

  Mutex mu_;
  std::condition_variable wake_;
  Jobs pending_ GUARDED_BY(mu_);
  bool stopping_ GUARDED_BY(mu_) = false;
  std::thread thread_;  // started last, once the members it reads exist
};

}  // namespace lumakor
