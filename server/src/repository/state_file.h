#pragma once

// The file system side of the repository: reading the state file and
// replacing it atomically.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/state.h"
#include "repository/file_system.h"
#include "support/error.h"

namespace lumakor {

// The temporary file that replacing the state file writes beside it is named
// kTemporaryPrefix, a decimal number and kTemporarySuffix.
inline constexpr std::string_view kTemporaryPrefix = ".state-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";

// StateFileRead is what reading the state file found.
struct StateFileRead {
  bool missing = false;     // the file, or a directory on its path, does not exist
  State state;              // what the file holds, when it exists
  std::uint64_t bytes = 0;  // the size of its text
};

// readStateFile reads the state file at `path` a block at a time and parses
// each block as it arrives, so that its text is never whole in memory and an
// invalid file is refused at the first byte that makes it so, having cost
// no more than what was read up to there. A missing file is not an error
// (the caller seeds a new one). Anything but a regular file is refused
// before it is read ("open <path>: not a regular file"), and so is a file
// that fails to read ("read <path>: <reason>"); a text that is not a state
// file gets the errors of parseState.
Result<StateFileRead> readStateFile(const std::string& path);

// parseState reads the text of a state file by the rules of readStateFile.
// Members unknown to State are ignored, so they disappear at the next write;
// anything but white space after the one value is refused. The errors are
// "invalid repository, refusing to overwrite: " and the reader's message,
// or "unsupported repository version or mode".
Result<State> parseState(std::string_view text);

// replaceFile writes `text` to `path` so that a reader sees the old or the new
// content, never a mixture: the directory (and missing parents) is created
// owner-only, the text goes to an owner-only temporary file beside `path`
// that is flushed to disk and renamed over it. On any failure the old file
// stays as it was and the temporary file is removed. `fs` makes the system
// calls.
Status replaceFile(const std::string& path, std::string_view text, const FileSystem& fs);

}  // namespace lumakor
