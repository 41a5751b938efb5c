#include "api/prepared_answers.h"

#include <utility>

#include "http/respond.h"
#include "repository/repository.h"

namespace lumakor::http {

bool PreparedAnswers::holds(const std::shared_ptr<const State>& state) const {
  return !state_.owner_before(state) && !state.owner_before(state_) && !state_.expired();
}

std::shared_ptr<const PreparedBody> PreparedAnswers::get(const Repository& repo,
                                                         const std::shared_ptr<const State>& state,
                                                         const std::string& key, const Build& build) const {
  {
    MutexLock lock(mu_);
    if (holds(state)) {
      auto found = bodies_.find(key);
      if (found != bodies_.end()) return found->second;
    }
  }
  // Built outside the lock: two requests may build the same body at once,
  // which costs time once but never makes one request wait for another.
  auto body = std::make_shared<const PreparedBody>(build());
  bool current = repo.snapshot() == state;
  MutexLock lock(mu_);
  if (!holds(state)) {
    if (!current) return body;  // an older state's answer is sent, never kept
    bodies_.clear();
    state_ = state;
  }
  bodies_.emplace(key, body);
  return body;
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

std::string withClock(const PreparedBody& body, std::string_view now) {
  if (!body.hasClock) return body.head;
  std::string whole;
  whole.reserve(body.head.size() + now.size() + body.tail.size());
  whole.append(body.head).append(now).append(body.tail);
  return whole;
}

Response respondPrepared(int status, const PreparedBody& body, std::string_view now) {
  Response response;
  response.status = status;
  response.headers.set("Content-Type", kJsonContentType);
  response.body = withClock(body, now);
  return response;
}

}  // namespace lumakor::http
