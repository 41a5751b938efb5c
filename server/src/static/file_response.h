#pragma once

// Answers a request for one open regular file: content type, Last-Modified,
// conditional requests (304, 412) and byte ranges (206, 416), as HTTP/1.1
// defines them for a representation without entity tags.

#include <cstdint>
#include <memory>
#include <string>

#include "http/message.h"
#include "static/file_handle.h"

namespace lumakor::web {

// FileInfo is what a file answer needs to know about the file besides its
// content.
struct FileInfo {
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // modification time, seconds since the Unix epoch
  std::string name;                  // its path below the web directory; the extension picks the content type
};

// fileResponse answers `request` from `file`. The body is streamed from the
// file with a declared Content-Length; the file stays open until the answer
// is dropped.
http::Response fileResponse(const http::Request& request, std::shared_ptr<FileHandle> file, const FileInfo& info);

}  // namespace lumakor::web
