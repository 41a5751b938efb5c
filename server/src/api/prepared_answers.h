#pragma once

// Answers prepared once per installed state.
//
// An installed state never changes, so the JSON of a read-only answer is a
// function of the state and the request's scope, apart from the clock. The
// large answers (the bootstrap, the audit log, the scenario list) are built
// once for the current state and scope and sent again from the prepared bytes
// until the repository installs another state. Every answer stays
// byte-identical to one built afresh from the current state.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "http/message.h"
#include "model/state.h"
#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {
class Repository;
}

namespace lumakor::http {

// PreparedBody is an answer's body with one place where the current time is
// spliced in: `head`, the time, `tail`. A body without a clock has all of its
// bytes in `head`.
struct PreparedBody {
  std::string head;
  std::string tail;
  bool hasClock = false;
};

// PreparedAnswers holds the bodies prepared for one state: the one the
// repository had installed when they were built. A request for a newer state
// drops them all, and a request that still reads an older state builds its
// own answer without storing it, so nothing is ever served from a state older
// than the one the request read, and at most one body per route and scope
// for the current state is kept.
class PreparedAnswers {
 public:
  using Build = std::function<PreparedBody()>;

  // get returns the body for `key` prepared under `state`, building it with
  // `build` when there is none. `repo` tells whether `state` is still current.
  std::shared_ptr<const PreparedBody> get(const Repository& repo, const std::shared_ptr<const State>& state,
                                          const std::string& key, const Build& build) const EXCLUDES(mu_);

 private:
  bool holds(const std::shared_ptr<const State>& state) const REQUIRES(mu_);

  mutable Mutex mu_;
  // A weak reference: the prepared bodies never keep an old state alive, and
  // while the reference exists no later state can be mistaken for it.
  mutable std::weak_ptr<const State> state_ GUARDED_BY(mu_);
  mutable std::unordered_map<std::string, std::shared_ptr<const PreparedBody>> bodies_ GUARDED_BY(mu_);
};

// splitAtClock prepares `body`, in which the string value of the top-level
// member `"<clockKey>":` holds a placeholder time of the same length as every
// real one, for splicing: the bytes around that value.
PreparedBody splitAtClock(std::string body, std::string_view clockKey);

// withClock returns the whole body with `now` in its clock's place.
std::string withClock(const PreparedBody& body, std::string_view now);

// respondPrepared answers `status` with a prepared JSON body, the current
// time `now` spliced in where the body has its clock.
Response respondPrepared(int status, const PreparedBody& body, std::string_view now = {});

}  // namespace lumakor::http
