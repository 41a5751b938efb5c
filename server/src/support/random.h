#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumakor {

// fillSecureRandom fills `size` bytes at `data` from the kernel's secure
// random source. The source is treated as infallible: if it fails, the
// process aborts rather than hand out predictable ids or names.
void fillSecureRandom(void* data, std::size_t size);

// newID returns `prefix` followed by 24 lowercase hexadecimal digits (12
// bytes) from the kernel's secure random source: the ids of records, runs
// and audit entries, and the multipart boundaries of range answers.
std::string newID(std::string_view prefix);

}  // namespace lumakor
