#include "static/static_handler.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "http/respond.h"
#include "static/content_type.h"
#include "static/file_handle.h"
#include "static/file_response.h"

namespace lumakor::web {

namespace {

constexpr std::string_view kNotFoundBody = "404 page not found\n";
constexpr std::string_view kUnavailableBody = "503 service unavailable\n";
constexpr std::string_view kWebPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
    "frame-ancestors 'none'";
constexpr std::string_view kIndexPage = "index.html";

// The plain answer for every file that is not served. It keeps the guard's
// strict content security policy.
http::Response notFound() {
  http::Response response;
  response.status = 404;
  response.headers.set("Content-Type", kPlainText);
  response.body = kNotFoundBody;
  return response;
}

// The plain answer for a file that exists but cannot be opened now, because
// the process or the system has run out of descriptors: a passing state,
// never "not found".
http::Response unavailable() {
  http::Response response;
  response.status = 503;
  response.headers.set("Content-Type", kPlainText);
  response.headers.set("Retry-After", "1");
  response.body = kUnavailableBody;
  return response;
}

// outOfDescriptors is true when an open failed for want of a descriptor.
bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

bool apiPath(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

// refusedCharacter: names with these are never looked up, whatever the file
// system would make of them.
bool refusedCharacter(std::string_view name) {
  return name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos;
}

// openBeneath opens `name` below the directory `root`: the kernel refuses
// absolute names, ".." leading out and symbolic links that leave the tree.
// O_NONBLOCK keeps a named pipe in the tree from stalling the request; it
// changes nothing for regular files.
FileHandle openBeneath(const FileHandle& root, const std::string& name) {
  open_how how{};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, root.get(), name.c_str(), &how, sizeof how);
  return FileHandle(static_cast<int>(fd));
}

http::Response serve(const std::string& directory, const http::Request& request) {
  auto decoded = http::percentDecode(request.path(), false);
  if (!decoded) return notFound();
  std::string_view path = *decoded;
  if (apiPath(path)) return http::fail(404, "route_not_found", "API route not found");
  if (request.method != "GET") return http::fail(405, "method_not_allowed", "Method is not allowed");
  if (directory.empty()) return notFound();

  FileHandle root(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return outOfDescriptors(errno) ? unavailable() : notFound();
  std::string name(path.substr(path.starts_with('/') ? 1 : 0));
  if (name.empty()) name = kIndexPage;
  if (refusedCharacter(name)) return notFound();

  auto file = std::make_shared<FileHandle>(openBeneath(root, name));
  if (!file->valid()) return outOfDescriptors(errno) ? unavailable() : notFound();
  struct stat info {};
  if (::fstat(file->get(), &info) != 0 || !S_ISREG(info.st_mode)) return notFound();

  http::Response response = fileResponse(request, std::move(file),
                                         FileInfo{static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, name});
  response.headers.set("Content-Security-Policy", kWebPolicy);
  return response;
}

}  // namespace

http::Handler staticHandler(std::string directory) {
  return [directory = std::move(directory)](const http::Request& request) { return serve(directory, request); };
}

}  // namespace lumakor::web
