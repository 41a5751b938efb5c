/*
 * Builds each log line as one string, a local-time prefix followed by the text and a newline, then
 * writes it to standard error.
 */
#include "support/log.h"

#include <unistd.h>

#include <cstdio>

namespace lumakor {

std::string logPrefix(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char prefix[64];
  // tm counts years from 1900 and months from zero, hence the two additions.
  std::snprintf(prefix, sizeof prefix, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return prefix;
}

void logLine(std::string_view text) {
  std::string line = logPrefix(std::time(nullptr));
  line += text;
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    // An error or a zero-byte write drops the rest of the line.
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace lumakor
