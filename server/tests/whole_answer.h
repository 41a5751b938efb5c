#pragma once

// Reads whose answers are prepared give them as references to shared text;
// tests compare what a client receives.

#include <gtest/gtest.h>

#include <optional>

#include "http/message.h"

namespace lumakor::testing {

// whole returns the answer of a read allowed to build it, with the whole
// body in `body`, as a client receives it.
inline http::Response whole(std::optional<http::Response> answer) {
  if (!answer) {
    ADD_FAILURE() << "a read that may build its answer gave none";
    return {};
  }
  http::Response response = std::move(*answer);
  response.body = http::materialize(response);
  response.shared.reset();
  return response;
}

}  // namespace lumakor::testing
