#include "support/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace lumakor {

void fillSecureRandom(void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace lumakor
