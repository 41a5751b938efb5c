#pragma once

// In-process handler tests over a freshly seeded repository: the application
// with its state file in a private directory, and request builders.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "api/application.h"
#include "http/message.h"
#include "http/respond.h"
#include "json/reader.h"
#include "repository/repository.h"
#include "temp_dir.h"

namespace lumakor::testing {

// DemoApp opens a seeded state file and the application over it.
class DemoApp {
 public:
  DemoApp() {
    auto opened = Repository::open(dir.file("state.json"));
    if (!opened.ok()) {
      ADD_FAILURE() << opened.error().message();
      return;
    }
    repo = std::move(opened).value();
    app = std::make_unique<const application>(*repo, "", nullptr);
  }

  // state returns what a handler would read now.
  [[nodiscard]] std::shared_ptr<const State> state() const { return repo->snapshot(); }

  TempDir dir;
  std::unique_ptr<Repository> repo;
  std::unique_ptr<const application> app;
};

inline http::Request get(std::string target) {
  http::Request request;
  request.method = "GET";
  request.target = std::move(target);
  return request;
}

// postJson builds a POST with a JSON body; `id` fills the route's {id}.
inline http::Request postJson(std::string target, std::string body, std::string id = "") {
  http::Request request;
  request.method = "POST";
  request.target = std::move(target);
  request.headers.set("Content-Type", "application/json");
  request.body = std::move(body);
  if (!id.empty()) request.pathValues.emplace_back("id", std::move(id));
  return request;
}

// errorCode returns the code of an error envelope answer (one that carries
// more beside it too, as a 412 does), or "" for any other body.
inline std::string errorCode(const http::Response& response) {
  http::ErrorEnvelope envelope;
  if (!json::readFirstValue(response.body, envelope, {json::UnknownMembers::ignore}).ok()) return "";
  return envelope.error.code;
}

}  // namespace lumakor::testing
