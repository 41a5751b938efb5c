#include "support/serving_thread.h"

namespace lumakor {

namespace {
thread_local ServingThread currentKind = ServingThread::none;
}  // namespace

void markServingThread(ServingThread kind) { currentKind = kind; }

ServingThread servingThread() { return currentKind; }

}  // namespace lumakor
