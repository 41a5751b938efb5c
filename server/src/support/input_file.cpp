/*
 * Opens a path read-only without blocking and keeps the descriptor only if fstat shows a regular
 * file; otherwise it closes it and returns an Error whose message is built as "<operation> <path>:
 * <reason>". The move operations hand the descriptor over and leave -1 behind, so one object
 * closes it; read retries when interrupted.
 */
#include "support/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace lumakor {

namespace {

Error fileError(std::string_view operation, const std::string& path, std::string_view reason) {
  std::string message(operation);
  message.append(" ").append(path).append(": ").append(reason);
  return Error::other(std::move(message));
}

Error systemError(std::string_view operation, const std::string& path, int errorNumber) {
  return fileError(operation, path, std::system_category().message(errorNumber));
}

}  // namespace

Result<InputFile> InputFile::open(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it
  // changes nothing for the regular file that is then the only one kept.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Only ENOENT gets kind missingFile; its message is the same text as any other open failure.
    if (errno == ENOENT) return Error::missingFile(systemError("open", path, errno).message());
    return systemError("open", path, errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    return systemError("stat", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    // A directory reports the system's text for EISDIR, as the header's message promises.
    if (S_ISDIR(info.st_mode)) return systemError("open", path, EISDIR);
    return fileError("open", path, "not a regular file");
  }
  return InputFile(path, fd, static_cast<std::uint64_t>(info.st_size));
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    // Closes this object's own descriptor before taking the other's, so it is not leaked.
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    // A return of 0 means end of file and is passed on as a success.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return systemError("read", path_, errno);
  }
}

}  // namespace lumakor
