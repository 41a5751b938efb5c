#pragma once

// The route table: method-and-path patterns with one-segment wildcards
// (`{id}`), redirects of non-canonical paths, and a catch-all for every
// request that no route takes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace lumakor::http {

// Placement says where a handler runs; the route table derives it from what
// the handler does. No handler runs on the I/O threads, which serve every
// connection: only a route's `ready` answer, which costs a lookup, does.
enum class Placement {
  read,    // reads a snapshot, the catalog or a file: on the pool of readers
  change,  // changes the state: in the one queue of changes, one at a time
};

// ReadyHandler answers at once from what is already built, or gives nothing
// when the answer would have to be built first.
using ReadyHandler = std::function<std::optional<Response>(const Request&)>;

// Route binds one method and path pattern to its handler. A pattern is made
// of "/"-separated literal segments and `{name}` wildcards, each matching
// exactly one non-empty segment.
struct Route {
  std::string method;
  std::string pattern;
  Handler handler;
  Placement placement = Placement::read;
  ReadyHandler ready;  // optional
};

// canonicalPath returns the canonical form of a request path (still
// percent-encoded) when `path` is not in it: repeated slashes collapsed and
// "." and ".." segments (also when percent-encoded) resolved, a trailing
// slash kept. It returns nothing for a path that is already canonical.
std::optional<std::string> canonicalPath(std::string_view path);

// redirectTarget returns the Location of a redirect to `path` (a canonical
// path) with `rawQuery` (empty for none). The target always stays on this
// host: browsers read a backslash in a path as a slash, so every backslash
// is percent-encoded ("/\evil.example" would otherwise lead to
// //evil.example, another host), and the path always starts with exactly
// one slash.
std::string redirectTarget(std::string_view path, std::string_view rawQuery);

// validRequestTarget is true for an origin-form request target ("/" then a
// path and an optional query) whose path has only well-formed percent escapes.
bool validRequestTarget(std::string_view target);

// Router finds the route of a request.
class Router {
 public:
  explicit Router(std::vector<Route> routes);

  // match returns the route whose method and pattern fit the request, and
  // fills request.pathValues with its wildcards, percent-decoded. Literal
  // segments are compared after decoding too. It returns nullptr when no
  // route fits both the method and the path.
  const Route* match(Request& request) const;

 private:
  struct Segment {
    std::string text;  // the literal, or the wildcard's name
    bool wildcard = false;
  };
  struct CompiledRoute {
    Route route;
    std::vector<Segment> segments;
  };
  std::vector<CompiledRoute> routes_;
};

}  // namespace lumakor::http
