#include "repository/state_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "repository/state_file.h"

namespace lumakor {

namespace {

constexpr std::string_view kLockName = ".state.lock";

// A sweep holds the lock exclusively for as long as a directory listing
// takes; a second is far more than that.
constexpr int kSharedHoldAttempts = 100;
constexpr useconds_t kSharedHoldPauseMicros = 10000;

int lockFile(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// removeStaleTemporaryFiles unlinks every state temporary file in `dir` and
// returns how many it removed.
int removeStaleTemporaryFiles(const std::string& dir) {
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* entries = ::fdopendir(dirFd);
  if (entries == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isStateTemporaryName(entry->d_name)) continue;
    // unlinkat removes the name itself: a link of that name goes, never what it points to.
    if (::unlinkat(::dirfd(entries), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);  // closes dirFd too
  return removed;
}

}  // namespace

bool isStateTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  std::string_view number = name.substr(kTemporaryPrefix.size());
  if (number.size() <= kTemporarySuffix.size()) return false;
  number.remove_suffix(kTemporarySuffix.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

StateDirectoryLock StateDirectoryLock::take(const std::string& statePath) {
  StateDirectoryLock lock;
  std::size_t slash = statePath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : statePath.substr(0, slash + 1);
  const std::string path = dir + (dir.back() == '/' ? "" : "/") + std::string(kLockName);
  lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock.fd_ < 0) return lock;
  if (lockFile(lock.fd_, LOCK_EX | LOCK_NB) == 0) {
    lock.swept_ = removeStaleTemporaryFiles(dir);
  }
  // From exclusive to shared, or shared beside the other instances. Another
  // instance may hold it exclusively for the moment of its own sweep: wait for
  // that a little. Should the hold still fail, this repository writes without
  // one, as it would without a lock file.
  for (int attempt = 0; attempt < kSharedHoldAttempts; ++attempt) {
    if (lockFile(lock.fd_, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) break;
    ::usleep(kSharedHoldPauseMicros);
  }
  return lock;
}

StateDirectoryLock::StateDirectoryLock(StateDirectoryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), swept_(other.swept_) {}

StateDirectoryLock& StateDirectoryLock::operator=(StateDirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    swept_ = other.swept_;
  }
  return *this;
}

StateDirectoryLock::~StateDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the hold
}

}  // namespace lumakor
