/*
 * Backs the fuzz targets: check stops a run when a rule breaks, jsonRequest builds the request a
 * decoder sees, and targets compiled with the replay macro collect in one list.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace lumakor::fuzz {

void check(bool holds, std::string_view what) {
  if (holds) return;
#ifdef LUMAKOR_FUZZ_REPLAY
  throw CheckFailure(std::string(what));
#else
  // abort makes libFuzzer report a crash and write the input out.
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
#endif
}

http::Request jsonRequest(std::string_view body) {
  http::Request request;
  request.method = "POST";
  request.target = "/api/v1/fuzz";
  request.headers.set("Content-Type", "application/json");
  // A body one byte over kBodyCaptureLimit keeps its first kBodyCaptureLimit bytes and sets
  // bodyTruncated.
  request.body = body.substr(0, http::kBodyCaptureLimit);
  request.bodyTruncated = body.size() > http::kBodyCaptureLimit;
  return request;
}

namespace {
std::vector<Target>& registry() {
  // A function-local static exists before any static initializer in another file calls
  // registerTarget, whatever their order.
  static std::vector<Target> all;
  return all;
}
}  // namespace

bool registerTarget(const char* name, void (*run)(std::string_view input)) {
  registry().push_back(Target{name, run});
  // Returns true so the macro can keep the call's result in a static bool.
  return true;
}

const std::vector<Target>& targets() { return registry(); }

}  // namespace lumakor::fuzz
