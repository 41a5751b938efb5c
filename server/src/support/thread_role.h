#pragma once

#include "support/thread_annotations.h"

namespace lumakor {

// ThreadRole is a capability that no lock backs: the right to touch data
// that only one sequence of steps touches, steps that never overlap because
// each is started by the one before it. Members marked GUARDED_BY(role) may
// be used only by functions marked REQUIRES(role); the places where such a
// step begins (a callback, a posted function) say so once with assume(),
// and the analysis checks that nothing reached otherwise touches them.
class CAPABILITY("role") ThreadRole {
 public:
  // assume declares that the caller is such a step. It checks nothing at
  // run time: the ThreadSanitizer build checks that the steps are ordered.
  void assume() const ASSERT_CAPABILITY(this) {}
};

}  // namespace lumakor
