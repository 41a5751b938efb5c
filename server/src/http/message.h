#pragma once

// The request and response values that handlers work with. The server turns
// each HTTP/1.1 request into a Request and sends back the Response a handler
// returns, so handlers and their tests never touch a socket.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/byte_sink.h"

namespace lumakor::http {

struct Header {
  std::string name;
  std::string value;
};

// Headers keeps header fields in order; names compare without regard to
// ASCII letter case.
class Headers {
 public:
  // get returns the first value of `name`, or "" when there is none.
  [[nodiscard]] std::string_view get(std::string_view name) const;
  [[nodiscard]] bool has(std::string_view name) const;
  // set replaces every value of `name` with one value.
  void set(std::string_view name, std::string_view value);
  // add appends a value, keeping earlier ones.
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);

  [[nodiscard]] const std::vector<Header>& all() const { return fields_; }
  [[nodiscard]] auto begin() const { return fields_.begin(); }
  [[nodiscard]] auto end() const { return fields_.end(); }

 private:
  std::vector<Header> fields_;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b);

// QueryParams is a parsed query string: "a=1&b=2&a=3" keeps every value in order.
class QueryParams {
 public:
  QueryParams() = default;
  // parse reads a raw query (without "?"): pairs split at "&", "+" read as a
  // space, percent escapes decoded; a pair that cannot be decoded is dropped.
  static QueryParams parse(std::string_view rawQuery);

  // has is true when the parameter is present, even with an empty value.
  [[nodiscard]] bool has(std::string_view name) const;
  // first returns the first value of `name`, or nullopt when it is absent.
  [[nodiscard]] std::optional<std::string> first(std::string_view name) const;
  // get returns the first value of `name`, or "" when it is absent.
  [[nodiscard]] std::string get(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// percentDecode decodes %XX escapes (and "+" as a space when asked); nullopt
// when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace);

struct Request {
  std::string method;  // as received, e.g. "GET"
  std::string target;  // the request target as received: path and query
  Headers headers;
  std::string body;            // at most the first kBodyCaptureLimit bytes of the body
  bool bodyTruncated = false;  // the body was longer than what `body` holds

  // Filled in by the route table.
  std::vector<std::pair<std::string, std::string>> pathValues;

  // path returns the target without its query, still percent-encoded.
  [[nodiscard]] std::string_view path() const;
  // rawQuery returns what follows the first "?" of the target, or "".
  [[nodiscard]] std::string_view rawQuery() const;
  [[nodiscard]] QueryParams query() const { return QueryParams::parse(rawQuery()); }
  // pathValue returns the decoded value of a `{name}` wildcard of the route.
  [[nodiscard]] std::string pathValue(std::string_view name) const;
};

// How much of a request body the server keeps: one byte more than the JSON
// body limit, so that a body over the limit can be told apart.
inline constexpr std::size_t kBodyLimit = 16384;
inline constexpr std::size_t kBodyCaptureLimit = kBodyLimit + 1;

// BodyWriter receives a streamed response body.
using BodyWriter = ByteSink;

// BodySource produces a streamed body one piece at a time: each call writes
// the next piece to `out` and returns true while more is to come, false once
// the body is complete. The server asks for more only when what it has is
// on its way to the client, so a client that stops reading holds back its
// own download and nothing else: no thread waits for it. A piece may be of
// any size; a few KiB keep each call short. Every call must make progress.
using BodySource = std::function<bool(BodyWriter& out)>;

// PreparedBody is body text built once and sent, unchanged and uncopied, to
// every client that asks for it, with at most one place where an answer puts
// in text of its own (the current time): `head`, that text, `tail`. A body
// without such a place has all of its bytes in `head`.
struct PreparedBody {
  std::string head;
  std::string tail;
  bool hasClock = false;
};

struct Response {
  int status = 200;
  Headers headers;
  // The body; or, when `shared` is set, the answer's own text that goes
  // between the shared head and tail.
  std::string body;
  // Set for an answer from prepared text: the connection sends it from
  // where it is, so a client that reads slowly holds no copy of it.
  std::shared_ptr<const PreparedBody> shared;
  // When set, the body is produced while it is sent (CSV downloads, files),
  // in place of `body`: each call opens a new source that starts at the
  // first byte of the body.
  std::function<BodySource()> streamBody;
};

// A handler answers one request.
using Handler = std::function<Response(const Request&)>;

// bodySize returns the length of a body that is not streamed.
std::size_t bodySize(const Response& response);

// materialize returns the whole body of a response, running its stream if it has one.
std::string materialize(const Response& response);

}  // namespace lumakor::http
