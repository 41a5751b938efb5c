#pragma once

// Answers prepared once per installed state.
//
// An installed state never changes, so the JSON of a read-only answer is a
// function of the state and the request's scope, apart from the clock. The
// large answers (the bootstrap, the audit log, the scenario list) are built
// once for the current state and scope and sent again from the prepared bytes
// until the repository installs another state. Every answer stays
// byte-identical to one built afresh from the current state.
//
// Where an answer is given follows from whether it is ready: an I/O thread
// answers only from a body already prepared (Building::never) and otherwise
// hands the request to a reader, which builds it (Building::allowed). So no
// answer whose size follows the state is ever built on a thread that serves
// every connection.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "http/message.h"
#include "model/state.h"
#include "support/error.h"
#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {
class Repository;
}

namespace lumakor::http {

// Building says whether a read may build its prepared answer.
enum class Building {
  allowed,  // on a reader: build the answer when it is not prepared yet
  never,    // on an I/O thread: answer only from a body already prepared
};

// PreparedAnswers holds the bodies prepared for one state: the one the
// repository had installed when they were built. A request for a newer state
// drops them all, and a request that still reads an older state builds its
// own answer without storing it, so nothing is ever served from a state older
// than the one the request read, and at most one body per route and scope
// for the current state is kept.
class PreparedAnswers {
 public:
  using Body = std::shared_ptr<const PreparedBody>;
  using Build = std::function<Result<PreparedBody>()>;

  // get returns the body for `key` prepared under `state`. When there is
  // none yet it builds it with `build`, unless `building` is never, when it
  // returns nullptr instead. Requests that need the same body while it is
  // built wait for that one build. A failed build is answered with its error
  // and never kept. `repo` tells whether `state` is still current.
  Result<Body> get(const Repository& repo, const std::shared_ptr<const State>& state, const std::string& key,
                   Building building, const Build& build) const EXCLUDES(mu_);

 private:
  // Pending is the body of one key: ready, or still being built by one reader.
  struct Pending {
    std::shared_future<Result<Body>> body;
  };

  bool holds(const std::shared_ptr<const State>& state) const REQUIRES(mu_);
  // forget drops `pending` from `key`, if it is still there: a build that
  // failed is tried again by the next request.
  void forget(const std::string& key, const std::shared_ptr<const Pending>& pending) const EXCLUDES(mu_);

  mutable Mutex mu_;
  // A weak reference: the prepared bodies never keep an old state alive, and
  // while the reference exists no later state can be mistaken for it.
  mutable std::weak_ptr<const State> state_ GUARDED_BY(mu_);
  mutable std::unordered_map<std::string, std::shared_ptr<const Pending>> bodies_ GUARDED_BY(mu_);
};

// splitAtClock prepares `body`, in which the string value of the top-level
// member `"<clockKey>":` holds a placeholder time of the same length as every
// real one, for splicing: the bytes around that value.
PreparedBody splitAtClock(std::string body, std::string_view clockKey);

// respondPrepared answers `status` with a prepared JSON body, which it shares
// rather than copies, the current time `now` spliced in where the body has
// its clock.
Response respondPrepared(int status, PreparedAnswers::Body body, std::string_view now = {});

}  // namespace lumakor::http
