#include "api/prepared_answers.h"

#include <utility>

#include "http/respond.h"
#include "repository/repository.h"

namespace lumakor::http {

bool PreparedAnswers::holds(const std::shared_ptr<const State>& state) const {
  return !state_.owner_before(state) && !state.owner_before(state_) && !state_.expired();
}

Result<PreparedAnswers::Body> PreparedAnswers::get(const Repository& repo, const std::shared_ptr<const State>& state,
                                                   const std::string& key, Building building,
                                                   const Build& build) const {
  std::shared_ptr<const Pending> pending;
  std::promise<Result<Body>> promise;
  bool buildsHere = false;
  {
    MutexLock lock(mu_);
    if (holds(state)) {
      if (auto found = bodies_.find(key); found != bodies_.end()) pending = found->second;
    }
    if (!pending) {
      if (building == Building::never) return Body();
      // Only a build for the current state is announced, so that a request
      // still reading an older one never stores anything or waits for it.
      if (repo.snapshot() == state) {
        if (!holds(state)) {
          bodies_.clear();
          state_ = state;
        }
        pending = std::make_shared<const Pending>(Pending{promise.get_future().share()});
        bodies_.emplace(key, pending);
        buildsHere = true;
      }
    }
  }
  if (pending && !buildsHere) {
    // Ready, or being built by another reader: waiting for that build costs
    // less than building the same body again beside it.
    if (building == Building::never && pending->body.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return Body();
    }
    return pending->body.get();
  }
  try {
    Result<PreparedBody> body = build();
    Result<Body> built = body.ok() ? Result<Body>(std::make_shared<const PreparedBody>(std::move(body).value()))
                                   : Result<Body>(body.error());
    if (buildsHere) {
      promise.set_value(built);
      if (!built.ok()) forget(key, pending);
    }
    return built;
  } catch (...) {
    if (buildsHere) {
      promise.set_exception(std::current_exception());
      forget(key, pending);
    }
    throw;
  }
}

void PreparedAnswers::forget(const std::string& key, const std::shared_ptr<const Pending>& pending) const {
  MutexLock lock(mu_);
  auto found = bodies_.find(key);
  if (found != bodies_.end() && found->second == pending) bodies_.erase(found);
}

PreparedBody splitAtClock(std::string body, std::string_view clockKey) {
  std::string marker;
  marker.append("\"").append(clockKey).append("\":\"");
  // No record nested in these answers has a member of this name, and inside
  // strings a quote is always escaped, so the first match is the member.
  std::size_t at = body.find(marker);
  if (at == std::string::npos) return PreparedBody{.head = std::move(body)};
  std::size_t start = at + marker.size();
  std::size_t end = body.find('"', start);
  PreparedBody prepared;
  prepared.head = body.substr(0, start);
  prepared.tail = body.substr(end);
  prepared.hasClock = true;
  return prepared;
}

Response respondPrepared(int status, PreparedAnswers::Body body, std::string_view now) {
  Response response;
  response.status = status;
  response.headers.set("Content-Type", kJsonContentType);
  if (body->hasClock) response.body = now;
  response.shared = std::move(body);
  return response;
}

}  // namespace lumakor::http
