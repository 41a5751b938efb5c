#pragma once

// Builds in-process requests for handler tests: the allowed host is set
// unless the test names its own headers.

#include <initializer_list>
#include <string>

#include "http/message.h"

namespace lumakor::testing {

inline http::Request makeRequest(std::string method, std::string target,
                                 std::initializer_list<http::Header> headers = {{"Host", "127.0.0.1:8090"}},
                                 std::string body = {}) {
  http::Request request;
  request.method = std::move(method);
  request.target = std::move(target);
  for (const auto& header : headers) request.headers.add(header.name, header.value);
  request.body = std::move(body);
  return request;
}

}  // namespace lumakor::testing
