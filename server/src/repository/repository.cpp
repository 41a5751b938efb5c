#include "repository/repository.h"

namespace lumakor {

// Placeholder until persistence is built: opening always fails, so nothing
// pretends to keep data.
Result<std::unique_ptr<Repository>> Repository::open(std::string) {
  return Error::other("repository not built yet");
}

std::shared_ptr<const State> Repository::snapshot() const {
  std::lock_guard lock(viewMu_);
  return view_;
}

}  // namespace lumakor
