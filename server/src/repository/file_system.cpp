/*
 * Forwards each FileSystem step to the POSIX call of the same purpose and returns its result
 * unchanged, with errno as that call left it. Only syncDirectory combines several calls.
 */
#include "repository/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lumakor {

int FileSystem::status(const char* path, struct stat& info) const { return ::stat(path, &info); }

int FileSystem::makeDirectory(const char* path, mode_t mode) const { return ::mkdir(path, mode); }

int FileSystem::createExclusive(const char* path, mode_t mode) const {
  // O_EXCL makes the call fail when anything already exists at path, so an existing file is never
  // truncated.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

int FileSystem::setPermissions(int fd, mode_t mode) const { return ::fchmod(fd, mode); }

ssize_t FileSystem::write(int fd, const void* data, std::size_t size) const { return ::write(fd, data, size); }

int FileSystem::sync(int fd) const { return ::fsync(fd); }

int FileSystem::close(int fd) const { return ::close(fd); }

int FileSystem::rename(const char* from, const char* to) const { return ::rename(from, to); }

int FileSystem::syncDirectory(const char* path) const {
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = 0;
  // fsync is retried while a signal interrupts it; any other failure ends the loop.
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  // close may change errno, so fsync's errno is saved here and restored for the caller.
  int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

const FileSystem& systemFileSystem() {
  static const FileSystem real;
  return real;
}

}  // namespace lumakor
