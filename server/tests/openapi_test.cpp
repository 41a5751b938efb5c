#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "api/application.h"
#include "repository/repository.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

using Operations = std::set<std::string>;  // "GET /api/v1/health"

// The keys of a path item that name operations.
constexpr std::string_view kMethods[] = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

std::size_t indentation(std::string_view line) { return line.find_first_not_of(' '); }

// A mapping key at the start of `line` (after the indentation), without
// quotes, or nothing when the line holds no plain `key:` entry.
std::string keyOf(std::string_view line) {
  line.remove_prefix(indentation(line));
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || line.front() == '-' || line.front() == '#') return {};
  std::string_view key = line.substr(0, colon);
  if (key.size() >= 2 && (key.front() == '\'' || key.front() == '"') && key.back() == key.front()) {
    key = key.substr(1, key.size() - 2);
  }
  return std::string(key);
}

// operationsOf reads the operations of an OpenAPI document's `paths` with a
// line reader that knows only the block layout the document uses: `paths:`
// at the margin, each path two spaces in, its methods four spaces in.
Operations operationsOf(std::istream& document) {
  Operations operations;
  bool inPaths = false;
  std::string path;
  for (std::string line; std::getline(document, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::size_t indent = indentation(line);
    std::string key = keyOf(line);
    if (indent == 0) {
      inPaths = key == "paths";
      continue;
    }
    if (!inPaths) continue;
    if (indent == 2) {
      path = key;
    } else if (indent == 4 && !path.empty()) {
      for (std::string_view method : kMethods) {
        if (key != method) continue;
        std::string upper(method);
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        operations.insert(upper + " " + path);
      }
    }
  }
  return operations;
}

TEST(OpenApiReader, TakesOnlyTheMethodsOfThePaths) {
  std::istringstream document(
      "openapi: 3.1.0\n"
      "paths:\n"
      "  /a/{id}:\n"
      "    parameters:\n"
      "      - name: get\n"
      "    get:\n"
      "      summary: x\n"
      "      post: not a method at this depth\n"
      "\n"
      "  '/b':\n"
      "    post:\n"
      "    delete:\n"
      "components:\n"
      "  /c:\n"
      "    get:\n");
  EXPECT_THAT(operationsOf(document), ::testing::ElementsAre("DELETE /b", "GET /a/{id}", "POST /b"));
}

TEST(OpenApiDocument, DescribesExactlyTheRouteTable) {
  testing::TempDir dir;
  auto opened = Repository::open(dir.file("state.json"));
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  auto repo = std::move(opened).value();
  application app(*repo, dir.file("no-web"), nullptr);
  Operations routes;
  for (const http::Route& route : app.routes()) routes.insert(route.method + " " + route.pattern);

  std::ifstream document(LUMAKOR_SOURCE_DIR "/../docs/openapi.yaml");
  ASSERT_TRUE(document) << "docs/openapi.yaml is missing";
  EXPECT_EQ(operationsOf(document), routes);
}

}  // namespace
}  // namespace lumakor
