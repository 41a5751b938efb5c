/*
 * Drives web::staticHandler through an http::Service, where it is the catch-all, and checks each
 * whole answer: the status, the body after http::materialize, and the headers. The StaticFiles
 * fixture builds a web directory inside a fresh temporary directory. It holds ordinary files,
 * symbolic links that stay inside or lead out, a named pipe, and a file placed beside the web
 * directory. Every entry below web gets one modification time, so Last-Modified and the
 * conditional answers are known in advance. get() builds a new service for each request. The last
 * test calls the content-type helpers directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "http/service.h"
#include "request_builder.h"
#include "static/byte_ranges.h"
#include "static/content_type.h"
#include "static/static_handler.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

namespace fs = std::filesystem;
using testing::makeRequest;

// Only 200 answers carry this policy; every other answer is expected to carry kStrictPolicy.
constexpr const char* kWebPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
    "frame-ancestors 'none'";
constexpr const char* kStrictPolicy = "default-src 'none'; frame-ancestors 'none'";
// The plain-text body of every static not-found answer, unlike the JSON body that unknown API
// routes get.
constexpr const char* kNotFound = "404 page not found\n";
constexpr const char* kIndex = "<!doctype html><title>lumaKor</title>";
// Ten bytes, so every Range case below is worked against a size of 10.
constexpr const char* kDigits = "0123456789";
// Every file gets this modification time, 2026-10-24T04:32:00.5Z.
constexpr std::int64_t kModified = 1792816320;
// The half second set in setModified is dropped here, so the header shows whole seconds only.
constexpr const char* kModifiedHttp = "Sat, 24 Oct 2026 04:32:00 GMT";

// A web directory below a fresh temporary directory, with a file outside it
// that symbolic links point at.
class StaticFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.path();
    web_ = base_ / "web";
    fs::create_directories(web_ / "sub");
    write(web_ / "index.html", kIndex);
    write(web_ / "sub" / "index.html", "<p>sub</p>");
    write(web_ / "app.JS", "console.log(1)");
    write(web_ / "digits.txt", kDigits);
    // The .log and .dat files and page.unknown have no type by extension, so their Content-Type
    // must come from sniffing their first bytes.
    write(web_ / "notes.log", "plain words, \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    write(web_ / "blob.dat", std::string("\x01\x02\x03zz", 5));
    write(web_ / "page.unknown", "\n  <HTML><body>hi</body></HTML>");
    write(base_ / "secret.txt", "outside");
    // link-in and sub/link-up resolve to digits.txt inside web. link-out, link-up-out and dir-out
    // resolve outside it and must never be served.
    fs::create_symlink(base_ / "secret.txt", web_ / "link-out");
    fs::create_symlink("digits.txt", web_ / "link-in");
    fs::create_symlink("../digits.txt", web_ / "sub" / "link-up");
    fs::create_symlink("../secret.txt", web_ / "link-up-out");
    fs::create_symlink(base_, web_ / "dir-out");
    ::mkfifo((web_ / "pipe.txt").c_str(), 0600);
    // AT_SYMLINK_NOFOLLOW in setModified stamps the links themselves, so targets outside web keep
    // their own times.
    for (const auto& entry : fs::recursive_directory_iterator(web_)) setModified(entry.path());
  }
  static void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static void setModified(const fs::path& path) {
    // Both access and modification time are set to kModified plus 500000000 ns, which is half a
    // second.
    timespec times[2] = {{kModified, 500000000}, {kModified, 500000000}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  // get answers a request the way the server does: the guard, then the
  // static handler as the catch-all.
  http::Response get(const std::string& target, std::initializer_list<http::Header> extra = {},
                     std::string method = "GET", std::string directory = "") const {
    // A directory argument replaces the web directory, so a test can point the handler at a
    // missing path or at a regular file.
    http::Service service({}, web::staticHandler(directory.empty() ? web_.string() : directory));
    http::Request request = makeRequest(std::move(method), target);
    for (const auto& header : extra) request.headers.add(header.name, header.value);
    return service.handle(std::move(request));
  }

  testing::TempDir dir_;
  fs::path base_;
  fs::path web_;
};

TEST_F(StaticFiles, ServesRegularFilesBelowTheDirectoryOnly) {
  struct Case {
    const char* target;
    int status;
    const char* contentType;
    const char* body;
  };
  // "/" maps to index.html, but "/sub/" does not map to sub/index.html. The query string is
  // ignored, and an upper-case extension still gives a type. Encoded slashes, backslashes, colons
  // or NUL bytes in a name give 404. The JSON route_not_found answer covers /api and paths below
  // it, but not /apiary. A path with encoded dot segments is first redirected with 301, which has
  // no Content-Type.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", kIndex},
      {"/index.html?v=2", 200, "text/html; charset=utf-8", kIndex},
      {"/sub/index.html", 200, "text/html; charset=utf-8", "<p>sub</p>"},
      {"/app.JS", 200, "text/javascript; charset=utf-8", "console.log(1)"},
      {"/link-in", 200, "text/plain; charset=utf-8", kDigits},
      {"/sub/link-up", 200, "text/plain; charset=utf-8", kDigits},
      {"/%64igits.txt", 200, "text/plain; charset=utf-8", kDigits},
      {"/sub", 404, "text/plain; charset=utf-8", kNotFound},
      {"/sub/", 404, "text/plain; charset=utf-8", kNotFound},
      {"/missing.js", 404, "text/plain; charset=utf-8", kNotFound},
      {"/client/route", 404, "text/plain; charset=utf-8", kNotFound},
      {"/link-out", 404, "text/plain; charset=utf-8", kNotFound},
      {"/%2E%2E/secret.txt", 301, "", ""},  // canonicalised first
      {"/sub%2F..%2F..%2Fsecret.txt", 404, "text/plain; charset=utf-8", kNotFound},
      {"/%2Ftmp", 404, "text/plain; charset=utf-8", kNotFound},
      {"/pipe.txt", 404, "text/plain; charset=utf-8", kNotFound},
      {"/%5Cindex.html", 404, "text/plain; charset=utf-8", kNotFound},
      {"/index.html%3A", 404, "text/plain; charset=utf-8", kNotFound},
      {"/index.html%00", 404, "text/plain; charset=utf-8", kNotFound},
      {"/api", 404, "application/json; charset=utf-8",
       "{\"error\":{\"code\":\"route_not_found\",\"message\":\"API route not found\"}}\n"},
      {"/api/v1/unknown", 404, "application/json; charset=utf-8",
       "{\"error\":{\"code\":\"route_not_found\",\"message\":\"API route not found\"}}\n"},
      {"/apiary", 404, "text/plain; charset=utf-8", kNotFound},
  };
  for (const auto& c : cases) {
    http::Response response = get(c.target);
    std::string body = http::materialize(response);
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(response.headers.get("Content-Type"), c.contentType) << c.target;
    EXPECT_EQ(body, c.body) << c.target;
    EXPECT_EQ(response.headers.get("Content-Security-Policy"), c.status == 200 ? kWebPolicy : kStrictPolicy)
        << c.target;
    // no-store is expected on every answer, including errors and redirects.
    EXPECT_EQ(response.headers.get("Cache-Control"), "no-store") << c.target;
    if (c.status == 200) {
      EXPECT_EQ(response.headers.get("Last-Modified"), kModifiedHttp) << c.target;
      EXPECT_EQ(response.headers.get("Accept-Ranges"), "bytes") << c.target;
      // Content-Length must equal the materialized body size, so the header and the stream agree.
      EXPECT_EQ(response.headers.get("Content-Length"), std::to_string(body.size())) << c.target;
    }
  }
}

// Every way of naming a file outside the web directory ends in the plain
// not-found answer, also after the redirect that resolves dot segments.
TEST_F(StaticFiles, NothingOutsideTheDirectoryIsServed) {
  const std::string outside = (base_ / "secret.txt").string();
  // Each target tries another way out: raw, percent-encoded or double-encoded dot segments,
  // backslashes, a NUL byte, an absolute path after an encoded or doubled leading slash, and links
  // that leave the directory.
  const std::string targets[] = {
      "/../secret.txt",
      "/sub/../../secret.txt",
      "/sub/%2e%2e/%2e%2e/secret.txt",
      "/%2e%2e%2fsecret.txt",
      "/..%2Fsecret.txt",
      "/sub%2F%2e%2e%2F%2e%2e%2Fsecret.txt",
      "/%252e%252e/secret.txt",
      "/..%5Csecret.txt",
      "/..\\secret.txt",
      "/%2e%2e%5c%2e%2e%5csecret.txt",
      "/%2e%2e%00/secret.txt",
      "/%2F" + outside.substr(1),
      "//" + outside.substr(1),
      "/%2F%2F" + outside.substr(1),
      "/link-up-out",
      "/dir-out/secret.txt",
      "/dir-out/web/index.html",
  };
  for (const std::string& target : targets) {
    http::Response response = get(target);
    // A redirect is followed once. Its Location must be root-relative and free of "..", so the
    // redirect itself cannot lead out.
    if (response.status == 301) {
      std::string location(response.headers.get("Location"));
      EXPECT_TRUE(location.starts_with('/') && location.find("..") == std::string::npos) << target << " → " << location;
      response = get(location);
    }
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_EQ(http::materialize(response), kNotFound) << target;
  }
}

// POST to a static path gives a JSON 405, while POST to an unknown API path stays a 404. A missing
// directory, a regular file given as the directory, and an empty directory string all answer with
// the plain not-found body.
TEST_F(StaticFiles, RefusesOtherMethodsAndMissingDirectories) {
  EXPECT_EQ(get("/", {}, "POST").body,
            "{\"error\":{\"code\":\"method_not_allowed\",\"message\":\"Method is not allowed\"}}\n");
  EXPECT_EQ(get("/", {}, "POST").status, 405);
  EXPECT_EQ(get("/api/v1/unknown", {}, "POST").status, 404);
  for (const std::string& directory : {(base_ / "absent").string(), (web_ / "index.html").string()}) {
    EXPECT_EQ(get("/", {}, "GET", directory).body, kNotFound) << directory;
    EXPECT_EQ(get("/api/x", {}, "GET", directory).status, 404) << directory;
  }
  http::Service unconfigured({}, web::staticHandler(""));
  EXPECT_EQ(unconfigured.handle(makeRequest("GET", "/index.html")).body, kNotFound);
}

// A file that exists but cannot be opened because the process has no
// descriptor left is a passing state: 503, never "not found".
TEST_F(StaticFiles, AFileThatCannotBeOpenedForWantOfDescriptorsIs503) {
  // The soft limit drops to 64 and dup(0) runs until it fails, so opening index.html must fail for
  // lack of descriptors. The response is taken, and the descriptors and limit are restored before
  // any assertion, so a failing check cannot leave the process starved.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) taken.push_back(fd);
  http::Response response = get("/index.html");
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.headers.get("Retry-After"), "1");
  // With descriptors back, the same file answers 200, which shows the 503 was only a passing
  // state.
  EXPECT_EQ(get("/index.html").status, 200);
}

TEST_F(StaticFiles, SniffsUnknownExtensions) {
  EXPECT_EQ(get("/notes.log").headers.get("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(get("/blob.dat").headers.get("Content-Type"), "application/octet-stream");
  EXPECT_EQ(get("/page.unknown").headers.get("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(StaticFiles, HonoursByteRanges) {
  struct Case {
    const char* range;
    int status;
    const char* contentRange;
    const char* body;
  };
  const Case cases[] = {
      {"bytes=0-4", 206, "bytes 0-4/10", "01234"}, {"bytes=7-", 206, "bytes 7-9/10", "789"},
      {"bytes=-3", 206, "bytes 7-9/10", "789"},    {"bytes=-30", 206, "bytes 0-9/10", kDigits},
      {"bytes=8-99", 206, "bytes 8-9/10", "89"},   {"bytes=99-, 2-2", 206, "bytes 2-2/10", "2"},
      {"bytes=10-", 416, "bytes */10", ""},        {"bytes=-0", 416, "bytes */10", ""},
      {"bytes=5-2", 416, "bytes */10", ""},        {"bytes=x-1", 416, "bytes */10", ""},
      {"bytes=", 416, "bytes */10", ""},           {"items=0-1", 200, "", kDigits},
      {"bytes=0-,0-", 200, "", kDigits},  // more than the file: the whole file instead
  };
  for (const auto& c : cases) {
    http::Response response = get("/digits.txt", {{"Range", c.range}});
    std::string body = http::materialize(response);
    EXPECT_EQ(response.status, c.status) << c.range;
    EXPECT_EQ(response.headers.get("Content-Range"), c.contentRange) << c.range;
    EXPECT_EQ(body, c.body) << c.range;
    // A 416 answer carries no Content-Length, while all others state the body size.
    EXPECT_EQ(response.headers.get("Content-Length"), c.status == 416 ? "" : std::to_string(body.size())) << c.range;
    EXPECT_EQ(response.headers.get("Accept-Ranges"), "bytes") << c.range;
  }
}

TEST_F(StaticFiles, SendsSeveralRangesAsMultipart) {
  // "-2" is a suffix range, so the two parts are 0-1 and 8-9.
  http::Response response = get("/digits.txt", {{"Range", "bytes=0-1,-2"}});
  std::string body = http::materialize(response);
  EXPECT_EQ(response.status, 206);
  std::string contentType(response.headers.get("Content-Type"));
  const std::string prefix = "multipart/byteranges; boundary=";
  ASSERT_EQ(contentType.substr(0, prefix.size()), prefix);
  std::string boundary = contentType.substr(prefix.size());
  EXPECT_EQ(boundary.size(), 24u);
  // Each part carries its own Content-Type and Content-Range, and the body ends with the boundary
  // followed by "--".
  EXPECT_EQ(body, "--" + boundary +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Range: bytes 0-1/10\r\n\r\n01"
                      "\r\n--" +
                      boundary +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Range: bytes 8-9/10\r\n\r\n89"
                      "\r\n--" +
                      boundary + "--\r\n");
  EXPECT_EQ(response.headers.get("Content-Length"), std::to_string(body.size()));
  EXPECT_NE(get("/digits.txt", {{"Range", "bytes=0-1,-2"}}).headers.get("Content-Type"), contentType);
}

// A date equal to or later than the file time gives 304, and an earlier one gives 200. The older
// date formats are accepted, while an unparsable date is ignored. "*" matches the existing file.
// The entity tag "v1" never matches: If-None-Match then passes with 200, and If-Match fails with
// 412.
TEST_F(StaticFiles, AnswersConditionalRequestsToTheSecond) {
  struct Case {
    const char* header;
    const char* value;
    int status;
  };
  const Case cases[] = {
      {"If-Modified-Since", kModifiedHttp, 304},
      {"If-Modified-Since", "Sat, 24 Oct 2026 04:32:01 GMT", 304},
      {"If-Modified-Since", "Sat, 24 Oct 2026 04:31:59 GMT", 200},
      {"If-Modified-Since", "Saturday, 24-Oct-26 04:32:00 GMT", 304},
      {"If-Modified-Since", "Sat Oct 24 04:32:00 2026", 304},
      {"If-Modified-Since", "yesterday", 200},
      {"If-Unmodified-Since", kModifiedHttp, 200},
      {"If-Unmodified-Since", "Sat, 24 Oct 2026 04:31:59 GMT", 412},
      {"If-None-Match", "*", 304},
      {"If-None-Match", "\"v1\"", 200},
      {"If-Match", "\"v1\"", 412},
      {"If-Match", "*", 200},
  };
  for (const auto& c : cases) {
    http::Response response = get("/index.html", {{c.header, c.value}});
    std::string body = http::materialize(response);
    EXPECT_EQ(response.status, c.status) << c.header << ": " << c.value;
    // Last-Modified is sent on 304 and 412 answers as well.
    EXPECT_EQ(response.headers.get("Last-Modified"), kModifiedHttp);
    // Answers other than 200 have an empty body and no Content-Type.
    if (c.status != 200) {
      EXPECT_EQ(body, "") << c.value;
      EXPECT_FALSE(response.headers.has("Content-Type")) << c.value;
    }
  }
}

TEST_F(StaticFiles, IfRangeSendsTheWholeFileForAnotherVersion) {
  // Only a date equal to the file's time keeps the range. An earlier date or any entity tag sends
  // the whole file with 200.
  EXPECT_EQ(get("/digits.txt", {{"Range", "bytes=0-1"}, {"If-Range", kModifiedHttp}}).status, 206);
  EXPECT_EQ(get("/digits.txt", {{"Range", "bytes=0-1"}, {"If-Range", "Sat, 24 Oct 2026 04:31:00 GMT"}}).status, 200);
  EXPECT_EQ(get("/digits.txt", {{"Range", "bytes=0-1"}, {"If-Range", "\"v1\""}}).status, 200);
}

// The extension is matched regardless of case and is taken from the last path segment only, so
// "a.b/noextension" has none and gives an empty type.
TEST(ContentType, FromExtensionOrFirstBytes) {
  EXPECT_EQ(web::contentTypeForName("assets/app.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(web::contentTypeForName("site.WEBMANIFEST"), "application/manifest+json");
  EXPECT_EQ(web::contentTypeForName("font.woff2"), "font/woff2");
  EXPECT_EQ(web::contentTypeForName("a.b/noextension"), "");
  struct Case {
    std::string head;
    bool truncated;
    const char* type;
  };
  // Leading whitespace and a UTF-8 byte order mark are skipped before markup checks. Tab, CR, LF
  // and ESC count as text, but BEL makes the bytes binary. An incomplete UTF-8 sequence at the end
  // is text only when the head was cut short. Overlong forms and surrogates are binary.
  const Case cases[] = {
      {"", false, "text/plain; charset=utf-8"},
      {" \n<!DOCTYPE html>", false, "text/html; charset=utf-8"},
      {"<pre>text", false, "text/plain; charset=utf-8"},  // a tag must be followed by a space or ">"
      {"<!-- x -->", false, "text/html; charset=utf-8"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", false, "text/xml; charset=utf-8"},
      {"%PDF-1.7", false, "application/pdf"},
      {"\x89PNG\r\n\x1A\n....", false, "image/png"},
      {"\xFF\xD8\xFF\xE0", false, "image/jpeg"},
      {"GIF89a", false, "image/gif"},
      {std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), false, "image/webp"},
      {std::string("\x00\x00\x01\x00", 4), false, "image/x-icon"},
      {"wOF2", false, "font/woff2"},
      {"OTTO", false, "font/otf"},
      {std::string("\x00\x01\x00\x00", 4), false, "font/ttf"},
      {"tab\tand\r\nescape\x1B ok", false, "text/plain; charset=utf-8"},
      {"bell\x07", false, "application/octet-stream"},
      {"cut \xD0", true, "text/plain; charset=utf-8"},
      {"cut \xD0", false, "application/octet-stream"},
      {"overlong \xC0\xAF", false, "application/octet-stream"},
      {"surrogate \xED\xA0\x80", false, "application/octet-stream"},
      {std::string(512, 'a') + "\x01", false, "text/plain; charset=utf-8"},  // only the first 512 bytes count
  };
  for (const auto& c : cases) EXPECT_EQ(web::sniffContentType(c.head, c.truncated), c.type) << c.head;
}

}  // namespace
}  // namespace lumakor
