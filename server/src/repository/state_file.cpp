#include "repository/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "json/reader.h"
#include "repository/file_system.h"
#include "support/input_file.h"
#include "support/random.h"

namespace lumakor {

namespace {

constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;
// How many temporary names to try before giving up: a clash needs another
// writer of the same pattern in the same directory, so a few suffice.
constexpr int kTemporaryNameAttempts = 10000;

// fileError describes a failed system call the way the logs show it:
// "<operation> <path>: <reason>".
Error fileError(std::string_view operation, std::string_view path, int errorNumber) {
  std::string message(operation);
  message.append(" ").append(path).append(": ").append(std::system_category().message(errorNumber));
  return Error::other(std::move(message));
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const FileSystem& fs, const std::string& path) {
  struct stat info {};
  return fs.status(path.c_str(), info) == 0 && S_ISDIR(info.st_mode);
}

// makeDirectories creates `dir` and its missing parents, owner-only.
// Directories that already exist keep their permissions.
Status makeDirectories(const FileSystem& fs, const std::string& dir) {
  if (isDirectory(fs, dir)) return {};
  for (std::size_t end = 0; end != std::string::npos;) {
    end = dir.find('/', end + 1);
    std::string prefix = dir.substr(0, end);
    if (prefix.empty() || prefix.back() == '/') continue;
    if (fs.makeDirectory(prefix.c_str(), kDirectoryMode) == 0) continue;
    int error = errno;
    // mkdir reports EEXIST (or, without search rights above, EACCES) for a
    // directory that is already there; only a real directory will do, and
    // anything else in its place is "Not a directory".
    struct stat info {};
    bool found = fs.status(prefix.c_str(), info) == 0;
    if (found && S_ISDIR(info.st_mode)) continue;
    return fileError("mkdir", prefix, found ? ENOTDIR : error);
  }
  return {};
}

// TemporaryFile is an exclusively created file that is closed and removed
// when it goes out of scope, unless it was renamed into place first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const FileSystem& fs) : fs_(fs) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) fs_.close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());  // errors are of no use here
  }

  // create opens a new ".state-<number>.tmp" in `dir`, trying other numbers
  // while the name is taken.
  Status create(const std::string& dir) {
    std::string base = dir.back() == '/' ? dir : dir + "/";
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      std::uint32_t number = 0;
      fillSecureRandom(&number, sizeof number);
      std::string name = base;
      name.append(kTemporaryPrefix).append(std::to_string(number)).append(kTemporarySuffix);
      int fd = fs_.createExclusive(name.c_str(), kFileMode);
      if (fd >= 0) {
        fd_ = fd;
        name_ = std::move(name);
        return {};
      }
      if (errno != EEXIST) return fileError("open", name, errno);
    }
    return fileError("open", base + std::string(kTemporaryPrefix) + "*" + std::string(kTemporarySuffix), EEXIST);
  }

  // restrict sets owner-only permissions whatever the process umask.
  Status restrict() {
    if (fs_.setPermissions(fd_, kFileMode) != 0) return fileError("chmod", name_, errno);
    return {};
  }

  Status writeAll(std::string_view text) {
    while (!text.empty()) {
      ssize_t written = fs_.write(fd_, text.data(), text.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return fileError("write", name_, errno);
      }
      if (written == 0) return Error::other("write " + name_ + ": short write");
      text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  Status sync() {
    while (fs_.sync(fd_) != 0) {
      if (errno != EINTR) return fileError("sync", name_, errno);
    }
    return {};
  }

  Status close() {
    int fd = fd_;
    fd_ = -1;
    // Not retried on EINTR: on Linux the descriptor is released either way.
    if (fs_.close(fd) != 0) return fileError("close", name_, errno);
    return {};
  }

  Status renameTo(const std::string& path) {
    if (fs_.rename(name_.c_str(), path.c_str()) != 0) return fileError("rename", name_ + " " + path, errno);
    name_.clear();  // the name no longer exists; nothing to remove
    return {};
  }

 private:
  const FileSystem& fs_;
  int fd_ = -1;
  std::string name_;
};

// The state file is read and parsed this much at a time.
constexpr std::size_t kReadBlockBytes = 256 * 1024;

constexpr std::string_view kInvalidRepository = "invalid repository, refusing to overwrite: ";
constexpr std::string_view kTrailingData = "unexpected data after the top-level value";
constexpr std::string_view kUnsupported = "unsupported repository version or mode";
constexpr std::int64_t kSupportedVersion = 1;
constexpr std::string_view kSupportedMode = "demo";

// StateText parses the text of a state file as it arrives in pieces, and
// stops at the first failure: a byte that is not JSON, a value that does
// not fit the state, or anything but white space after the one value. What
// it keeps is the state read so far, never the text.
class StateText {
 public:
  StateText() : reader_(state_, readOptions()) {}

  // write parses the next piece and returns false once the text is refused,
  // whatever may follow.
  bool write(std::string_view piece) {
    if (trailingData_) return false;
    const std::size_t taken = reader_.write(piece);
    if (reader_.failed()) return false;
    trailingData_ = !json::onlyWhitespace(piece.substr(taken));
    return !trailingData_;
  }

  // finish says that the text has ended (or that reading stopped at a
  // failure) and returns the state or why the text is refused.
  Result<State> finish() {
    json::ReadResult read = reader_.finish();
    if (!read.ok()) return Error::other(read.message).wrap(kInvalidRepository);
    if (trailingData_) return Error::other(std::string(kTrailingData)).wrap(kInvalidRepository);
    if (state_.version != kSupportedVersion || state_.mode != kSupportedMode) {
      return Error::other(std::string(kUnsupported));
    }
    return std::move(state_);
  }

 private:
  static json::ReadOptions readOptions() {
    json::ReadOptions options{json::UnknownMembers::ignore};
    options.stopAtFirstFailure = true;
    return options;
  }

  State state_;
  json::ValueReader reader_;
  bool trailingData_ = false;
};

}  // namespace

Result<StateFileRead> readStateFile(const std::string& path) {
  Result<InputFile> file = InputFile::open(path);
  if (!file.ok()) {
    if (file.error().is(ErrorKind::missingFile)) return StateFileRead{.missing = true};
    return file.error();
  }
  StateText text;
  auto block = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  for (;;) {
    Result<std::size_t> got = file.value().read(block.get(), kReadBlockBytes);
    if (!got.ok()) return got.error();
    if (got.value() == 0) break;
    if (!text.write(std::string_view(block.get(), got.value()))) break;  // refused: the rest changes nothing
  }
  Result<State> state = text.finish();
  if (!state.ok()) return state.error();
  return StateFileRead{.state = std::move(state).value(), .bytes = file.value().size()};
}

Result<State> parseState(std::string_view text) {
  StateText parsed;
  parsed.write(text);
  return parsed.finish();
}

Status replaceFile(const std::string& path, std::string_view text, const FileSystem& fs) {
  const std::string dir = directoryOf(path);
  if (Status made = makeDirectories(fs, dir); !made.ok()) return made;

  TemporaryFile file(fs);
  if (Status created = file.create(dir); !created.ok()) return created;
  if (Status restricted = file.restrict(); !restricted.ok()) return restricted;
  if (Status written = file.writeAll(text); !written.ok()) return written;
  if (Status synced = file.sync(); !synced.ok()) return synced;
  if (Status closed = file.close(); !closed.ok()) return closed;
  if (Status renamed = file.renameTo(path); !renamed.ok()) return renamed;
  // Best effort: the rename has happened and the new file is complete, so a
  // failure here cannot be undone. Reporting it as a failed write would leave
  // memory behind a file that already holds the change, and a client that
  // retries would apply it twice.
  fs.syncDirectory(dir.c_str());
  return {};
}

}  // namespace lumakor
