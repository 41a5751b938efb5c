/*
 * Fills buffers from getrandom until every requested byte is there, and turns twelve such bytes
 * into a lowercase hex id that follows a caller's prefix.
 */
#include "support/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace lumakor {
namespace {

constexpr std::size_t kIdBytes = 12;

}  // namespace

void fillSecureRandom(void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      // An interrupted call is retried and a short read loops for the remainder; any other failure
      // aborts.
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

std::string newID(std::string_view prefix) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  unsigned char bytes[kIdBytes];
  fillSecureRandom(bytes, sizeof bytes);
  std::string id(prefix);
  id.reserve(prefix.size() + 2 * kIdBytes);
  for (unsigned char byte : bytes) {
    // High nibble first, so the byte 0x3f becomes "3f".
    id += kHexDigits[byte >> 4];
    id += kHexDigits[byte & 0x0f];
  }
  return id;
}

}  // namespace lumakor
