#include "support/serving_thread.h"

#include <pthread.h>
#include <sched.h>

namespace lumakor {

namespace {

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
  // The batch policy keeps the thread's share of the processor against other
  // processes, but a thread that wakes (an I/O thread with a request) takes
  // the processor from it at once instead of waiting for its turn. A failure
  // only leaves the thread as it was.
  sched_param none{};
  ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &none);
}

}  // namespace lumakor
