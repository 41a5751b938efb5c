#pragma once

// The file system side of the repository: reading the state file whole and
// replacing it atomically.

#include <string>
#include <string_view>

#include "repository/file_system.h"
#include "support/error.h"

namespace lumakor {

// The temporary file that replacing the state file writes beside it is named
// kTemporaryPrefix, a decimal number and kTemporarySuffix.
inline constexpr std::string_view kTemporaryPrefix = ".state-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";

// StateFileContent is what reading the state file found.
struct StateFileContent {
  bool missing = false;  // the file, or a directory on its path, does not exist
  std::string text;
};

// readStateFile reads the whole file at `path`. A missing file is not an
// error (the caller seeds a new one); any other failure is, with the
// operation and the path in its message ("read <path>: Is a directory").
Result<StateFileContent> readStateFile(const std::string& path);

// replaceFile writes `text` to `path` so that a reader sees the old or the new
// content, never a mixture: the directory (and missing parents) is created
// owner-only, the text goes to an owner-only temporary file beside `path`
// that is flushed to disk and renamed over it. On any failure the old file
// stays as it was and the temporary file is removed. `fs` makes the system
// calls.
Status replaceFile(const std::string& path, std::string_view text, const FileSystem& fs);

}  // namespace lumakor
