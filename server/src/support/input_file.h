#pragma once

// InputFile is a file that the process reads whole at start: the state file
// and the reference catalog. Their paths come from the command line, so they
// may name anything; only a regular file has an end that reading reaches
// without waiting. A FIFO waits for a writer for good, a device such as
// /dev/zero never ends, a terminal waits for its user.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/error.h"

namespace lumakor {

class InputFile {
 public:
  // open opens `path` for reading without waiting (a FIFO without a writer
  // would hold the open itself) and refuses anything but a regular file,
  // before a byte of it is read. The messages name the step and the path:
  // "open <path>: not a regular file", "open <path>: Is a directory", or
  // the system's reason. A path at which nothing exists gives an error of
  // kind missingFile.
  static Result<InputFile> open(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // size is the file's size when it was opened.
  [[nodiscard]] std::uint64_t size() const { return size_; }

  // read reads the next at most `capacity` bytes into `buffer` and returns
  // how many it read, 0 at the end of the file. A failure says "read
  // <path>: <reason>".
  Result<std::size_t> read(char* buffer, std::size_t capacity);

 private:
  InputFile(std::string path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}

  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace lumakor
