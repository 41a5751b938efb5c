#pragma once

// What every fuzz target is built from. A target is one function of the
// input bytes, declared with LUMAKOR_FUZZ_TARGET(name): under the fuzzer it
// is the libFuzzer entry point; compiled into the unit tests (with
// LUMAKOR_FUZZ_REPLAY) it is registered under `name`, the directory of its
// kept inputs below server/fuzz/corpus and server/fuzz/regressions.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace lumakor::fuzz {

// CheckFailure is how a broken check surfaces in the replaying tests.
struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// check states what must hold for every input. When it does not, the fuzzer
// reports a finding (and keeps the input); the replaying tests throw
// CheckFailure, which names the input that broke it.
void check(bool holds, std::string_view what);

// jsonRequest is a POST request with a JSON body, of which it keeps what the
// server keeps of a body: the first kBodyCaptureLimit bytes.
http::Request jsonRequest(std::string_view body);

// Target is one registered target of the replaying tests.
struct Target {
  std::string name;
  void (*run)(std::string_view input);
};

// registerTarget adds a target to `targets`; the macro calls it.
bool registerTarget(const char* name, void (*run)(std::string_view input));
// targets lists the targets compiled into this binary.
const std::vector<Target>& targets();

}  // namespace lumakor::fuzz

#ifdef LUMAKOR_FUZZ_REPLAY
#define LUMAKOR_FUZZ_TARGET(name)                                                                              \
  static void fuzz_##name(std::string_view input);                                                             \
  [[maybe_unused]] static const bool registered_##name = ::lumakor::fuzz::registerTarget(#name, &fuzz_##name); \
  static void fuzz_##name(std::string_view input)
#else
#define LUMAKOR_FUZZ_TARGET(name)                                                     \
  static void fuzz_##name(std::string_view input);                                    \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    fuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size));         \
    return 0;                                                                         \
  }                                                                                   \
  static void fuzz_##name(std::string_view input)
#endif
