#pragma once

// The system calls that replacing the state file makes, behind one small
// interface, so that tests can make any step fail and see that a failed write
// loses nothing.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace lumakor {

// FileSystem makes each call the way the system call of the same purpose
// does: the result of the call, and on failure -1 with errno set. This class
// is the real thing; a test derives from it and overrides the step it wants to
// fail. The calls are per step of a write, never per byte.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // status is stat(2): what is at `path`, following symbolic links.
  virtual int status(const char* path, struct stat& info) const;
  // makeDirectory is mkdir(2).
  virtual int makeDirectory(const char* path, mode_t mode) const;
  // createExclusive opens a new file for writing that must not exist yet.
  virtual int createExclusive(const char* path, mode_t mode) const;
  // setPermissions is fchmod(2).
  virtual int setPermissions(int fd, mode_t mode) const;
  // write is write(2): it may write less than `size`.
  virtual ssize_t write(int fd, const void* data, std::size_t size) const;
  // sync is fsync(2): the file's data and metadata on stable storage.
  virtual int sync(int fd) const;
  // close is close(2); the descriptor is released whatever it answers.
  virtual int close(int fd) const;
  // rename is rename(2): replaces `to` atomically.
  virtual int rename(const char* from, const char* to) const;
  // syncDirectory flushes the entries of the directory at `path` to stable
  // storage, so that a rename in it survives a power loss.
  virtual int syncDirectory(const char* path) const;
};

// systemFileSystem is the real file system, the one the service uses.
const FileSystem& systemFileSystem();

}  // namespace lumakor
