#pragma once

// BackgroundWork runs jobs one after another on a thread of its own, for
// work that a writer would otherwise do on the way to its answer: freeing a
// large value it replaced (the last holder pays for freeing all of it), or
// preparing what the next change will need.

#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {

class BackgroundWork {
 public:
  BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Runs the jobs still waiting, then stops the thread.
  ~BackgroundWork();

  // post runs `job` on the thread soon after, and destroys it there.
  void post(std::function<void()> job) EXCLUDES(mu_);

  // release hands `value` over: the thread drops this hold on it. Whoever
  // else holds it keeps it as long as they do.
  void release(std::shared_ptr<const void> value);

 private:
  void run() EXCLUDES(mu_);

  Mutex mu_;
  std::condition_variable wake_;
  std::vector<std::function<void()>> pending_ GUARDED_BY(mu_);
  bool stopping_ GUARDED_BY(mu_) = false;
  std::thread thread_;  // started last, once the members it reads exist
};

}  // namespace lumakor
