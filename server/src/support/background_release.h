#pragma once

// BackgroundRelease lets go of shared values on a thread of its own. The
// last holder of a large value pays for freeing all of it; a writer that
// replaces such a value on the way to an answer hands the old one here
// instead, so that the answer does not wait for the memory to be freed.

#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {

class BackgroundRelease {
 public:
  BackgroundRelease();
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;
  // Lets go of what is still waiting and stops the thread.
  ~BackgroundRelease();

  // release hands `value` over; the thread drops this hold on it soon after.
  // Whoever else holds it keeps it as long as they do.
  void release(std::shared_ptr<const void> value) EXCLUDES(mu_);

 private:
  void run() EXCLUDES(mu_);

  Mutex mu_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<const void>> pending_ GUARDED_BY(mu_);
  bool stopping_ GUARDED_BY(mu_) = false;
  std::thread thread_;  // started last, once the members it reads exist
};

}  // namespace lumakor
