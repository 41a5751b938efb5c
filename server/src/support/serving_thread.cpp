#include "support/serving_thread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace lumakor {

namespace {

// The nice value of the threads that give way: well below the connections'
// threads, which keep the process's own, yet never starved.
constexpr int kGivingWayNice = 10;

thread_local ServingThread currentKind = ServingThread::none;
thread_local bool givenWay = false;

}  // namespace

void markServingThread(ServingThread kind) {
  currentKind = kind;
  if (kind == ServingThread::reader || kind == ServingThread::change) giveWay();
}

ServingThread servingThread() { return currentKind; }

void giveWay() {
  if (givenWay) return;
  givenWay = true;
  // On Linux a nice value belongs to the thread named, not to the process.
  // A failure only leaves the thread as it was.
  const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), current + kGivingWayNice);
}

}  // namespace lumakor
