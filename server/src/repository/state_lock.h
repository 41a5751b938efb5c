#pragma once

// The advisory lock beside the state file, and the clean-up that it permits.

#include <string>
#include <string_view>

namespace lumakor {

// StateDirectoryLock is an advisory lock (flock) on ".state.lock" in the state
// file's directory, held for the life of the repository.
//
// A writer killed during a write leaves its ".state-<number>.tmp" behind, and
// only a process that knows no other writer is at work in that directory may
// remove such files: the temporary names carry no owner. So each repository
// keeps a shared hold on the lock, and one that can take the lock exclusively
// at start (no other instance is running there) removes the stale files
// before it keeps its shared hold like the others. One that cannot removes
// nothing and goes on; a lock file that cannot be opened (a read-only
// directory) leaves the repository working as without it.
class StateDirectoryLock {
 public:
  StateDirectoryLock() = default;
  StateDirectoryLock(const StateDirectoryLock&) = delete;
  StateDirectoryLock& operator=(const StateDirectoryLock&) = delete;
  StateDirectoryLock(StateDirectoryLock&& other) noexcept;
  StateDirectoryLock& operator=(StateDirectoryLock&& other) noexcept;
  ~StateDirectoryLock();

  // take locks the directory of the state file at `statePath` as described
  // above; sweptFiles() tells how many stale temporary files it removed.
  static StateDirectoryLock take(const std::string& statePath);

  [[nodiscard]] bool held() const { return fd_ >= 0; }
  [[nodiscard]] int sweptFiles() const { return swept_; }

 private:
  int fd_ = -1;
  int swept_ = 0;
};

// isStateTemporaryName tells whether `name` (a directory entry) is one of the
// temporary files that replacing the state file writes: ".state-<digits>.tmp".
bool isStateTemporaryName(std::string_view name);

}  // namespace lumakor
