#pragma once

#include <cstddef>

namespace lumakor {

// fillSecureRandom fills `size` bytes at `data` from the kernel's secure
// random source. The source is treated as infallible: if it fails, the
// process aborts rather than hand out predictable ids or names.
void fillSecureRandom(void* data, std::size_t size);

}  // namespace lumakor
