#include <cstdio>

// Placeholder until the process entry is built.
int main() {
  std::fputs("lumakor-demo: not built yet\n", stderr);
  return 1;
}
