// Request paths on the way to the static files: the canonical form that the
// server redirects to, then the static handler on that path over a small web
// directory with a file beside it that must never be served. The input's
// first line is the request target, an optional second line the Range header.
//
// Canonical paths must be canonical (no repeated slash, no dot segment, also
// when percent-encoded) and stable; a served file must be one of the tree's
// own files, whole or in the asked ranges; refused characters never reach
// the file system.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "fuzz_check.h"
#include "http/message.h"
#include "http/router.h"
#include "static/byte_ranges.h"
#include "static/static_handler.h"

using namespace lumakor;

namespace {

// WebTree is the web directory of the target, made once per process and
// removed when it ends.
struct WebTree {
  std::filesystem::path base;
  std::filesystem::path root;
  std::map<std::string, std::string> files;  // path below the root -> content
  std::string secret = "outside the web directory\n";

  WebTree() {
    char pattern[] = "/tmp/lumakor-fuzz-static-XXXXXX";
    base = ::mkdtemp(pattern);
    root = base / "web";
    std::filesystem::create_directories(root / "sub" / "deep");
    files = {{"index.html", "<!doctype html><title>index</title>\n"},
             {"app.js", "console.log('app');\n"},
             {"sub/index.html", "<p>sub</p>\n"},
             {"sub/deep/data.json", "{\"deep\":true}\n"},
             {"plain", "no extension, plain text\n"}};
    for (const auto& [name, content] : files) std::ofstream(root / name) << content;
    std::ofstream(base / "secret.txt") << secret;
    std::filesystem::create_symlink("../secret.txt", root / "out-link");
    std::filesystem::create_symlink(base / "secret.txt", root / "absolute-link");
    std::filesystem::create_symlink("app.js", root / "in-link");
  }
  ~WebTree() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }

  [[nodiscard]] bool isTreeFile(std::string_view body) const {
    for (const auto& [name, content] : files) {
      if (content == body) return true;
    }
    return false;
  }
};

const WebTree& webTree() {
  static const WebTree tree;
  return tree;
}

bool hasDotSegment(std::string_view path) {
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t slash = std::min(path.find('/', start), path.size());
    std::string_view raw = path.substr(start, slash - start);
    auto decoded = http::percentDecode(raw, false);
    if (decoded && (*decoded == "." || *decoded == "..")) return true;
    start = slash + 1;
  }
  return false;
}

void checkRanges(std::string_view header, std::uint64_t size) {
  web::RangeRequest ranges = web::parseRange(header, size);
  if (ranges.kind != web::RangeRequest::Kind::ranges) return;
  std::uint64_t total = 0;
  for (const web::ByteRange& range : ranges.ranges) {
    fuzz::check(range.length > 0 && range.start < size && range.length <= size - range.start, "range outside the file");
    total += range.length;
  }
  fuzz::check(total <= size, "ranges send more than the whole file");
}

}  // namespace

LUMAKOR_FUZZ_TARGET(static_path) {
  const WebTree& tree = webTree();
  std::string_view target = input.substr(0, input.find('\n'));
  std::string_view range = target.size() < input.size() ? input.substr(target.size() + 1) : std::string_view();
  checkRanges(range, input.size());
  if (!http::validRequestTarget(target)) return;  // the server answers 400 before any route

  http::Request request;
  request.method = "GET";
  request.target = target;
  std::optional<std::string> canonical = http::canonicalPath(request.path());
  if (canonical) {
    fuzz::check(canonical->starts_with('/'), "canonical path is not absolute");
    fuzz::check(canonical->find("//") == std::string::npos, "canonical path repeats a slash");
    fuzz::check(!hasDotSegment(*canonical), "canonical path keeps a dot segment");
    fuzz::check(!http::canonicalPath(*canonical), "canonical path is not canonical");
    // The server redirects there, keeping the query; the client asks again.
    std::string_view query = request.target.size() > request.path().size()
                                 ? std::string_view(request.target).substr(request.path().size())
                                 : std::string_view();
    request.target = *canonical + std::string(query);
  }
  if (!range.empty()) request.headers.set("Range", range);

  http::Response answer = web::staticHandler(tree.root.string())(request);
  std::string body = http::materialize(answer);
  fuzz::check(body.find(tree.secret) == std::string::npos, "served a file outside the web directory");
  std::optional<std::string> decoded = http::percentDecode(request.path(), false);
  fuzz::check(decoded.has_value(), "a valid target's path does not decode");
  std::string name = decoded->substr(decoded->starts_with('/') ? 1 : 0);
  if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string::npos) {
    fuzz::check(answer.status == 404, "a refused character reached the file system");
  }
  switch (answer.status) {
    case 200:
      fuzz::check(tree.isTreeFile(body), "served something that is not a file of the tree");
      fuzz::check(answer.headers.has("Content-Security-Policy"), "a file without the web policy");
      break;
    case 206:
      fuzz::check(answer.headers.has("Content-Range") || answer.headers.get("Content-Type").starts_with("multipart/"),
                  "a partial answer without its ranges");
      break;
    case 404:
    case 416: break;
    default: fuzz::check(false, "an answer a GET of a file never gets");
  }
  // A path that names a file of the tree exactly serves that file, or the
  // asked part of it.
  if (name.empty()) name = "index.html";
  auto known = tree.files.find(name);
  if (known == tree.files.end()) return;
  if (range.empty()) fuzz::check(answer.status == 200 && body == known->second, "a file of the tree was not served");
  unsigned long long first = 0, last = 0, size = 0;
  std::string contentRange(answer.headers.get("Content-Range"));
  if (answer.status == 206 && std::sscanf(contentRange.c_str(), "bytes %llu-%llu/%llu", &first, &last, &size) == 3) {
    fuzz::check(size == known->second.size() && first <= last && last < size, "a range outside the file");
    fuzz::check(body == known->second.substr(first, last - first + 1), "a range does not hold the file's bytes");
  }
}
