#include "http/router.h"

#include <array>
#include <cassert>

namespace lumakor::http {

namespace {

// forEachSegment calls `visit` with each segment of an absolute path: the
// text after every "/" up to the next one.
template <class Visit>
void forEachSegment(std::string_view path, Visit visit) {
  assert(!path.empty() && path.front() == '/');
  std::size_t start = 1;
  while (true) {
    std::size_t slash = path.find('/', start);
    visit(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return;
    start = slash + 1;
  }
}

// decodedSegment is the segment's text with percent escapes decoded; it
// falls back to the raw text when an escape is malformed, so such a segment
// matches no literal that is written without escapes.
std::string decodedSegment(std::string_view raw) {
  if (raw.find('%') == std::string_view::npos) return std::string(raw);
  return percentDecode(raw, false).value_or(std::string(raw));
}

enum class Dots { none, one, two };

Dots dotSegment(std::string_view raw) {
  auto dots = [](std::string_view text) { return text == "." ? Dots::one : text == ".." ? Dots::two : Dots::none; };
  if (raw.find('%') == std::string_view::npos) return dots(raw);
  if (raw.size() > 6) return Dots::none;  // "%2e%2e" is the longest spelling of a dot segment
  return dots(decodedSegment(raw));
}

// The most segments a request path may have and still fit a pattern.
constexpr std::size_t kMaxSegments = 8;

}  // namespace

std::optional<std::string> canonicalPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::string("/");
  bool canonical = path.find("//") == std::string_view::npos;
  if (canonical) {
    forEachSegment(path, [&](std::string_view raw) { canonical = canonical && dotSegment(raw) == Dots::none; });
  }
  if (canonical) return std::nullopt;

  std::vector<std::string_view> kept;
  forEachSegment(path, [&](std::string_view raw) {
    Dots dots = raw.empty() ? Dots::one : dotSegment(raw);
    if (dots == Dots::none) kept.push_back(raw);
    if (dots == Dots::two && !kept.empty()) kept.pop_back();
  });
  std::string out;
  for (std::string_view segment : kept) {
    out += '/';
    out += segment;
  }
  // A trailing slash stays; a trailing "." or ".." names the directory
  // without one. Everything resolved away leaves the root.
  if (out.empty() || path.back() == '/') out += '/';
  return out;
}

std::string redirectTarget(std::string_view path, std::string_view rawQuery) {
  while (path.starts_with("//")) path.remove_prefix(1);
  std::string target;
  target.reserve(path.size() + rawQuery.size() + 2);
  if (!path.starts_with('/')) target += '/';
  auto append = [&target](std::string_view text) {
    for (char c : text) {
      if (c == '\\') {
        target += "%5C";
      } else {
        target += c;
      }
    }
  };
  append(path);
  if (!rawQuery.empty()) {
    target += '?';
    append(rawQuery);
  }
  return target;
}

bool validRequestTarget(std::string_view target) {
  if (target.empty() || target.front() != '/') return false;
  return percentDecode(target.substr(0, target.find('?')), false).has_value();
}

Router::Router(std::vector<Route> routes) {
  for (auto& route : routes) {
    CompiledRoute compiled{std::move(route), {}};
    forEachSegment(compiled.route.pattern, [&](std::string_view segment) {
      assert(compiled.segments.size() < kMaxSegments);
      bool wildcard = segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
      compiled.segments.push_back(
          Segment{std::string(wildcard ? segment.substr(1, segment.size() - 2) : segment), wildcard});
    });
    routes_.push_back(std::move(compiled));
  }
}

const Route* Router::match(Request& request) const {
  std::string_view path = request.path();
  if (path.empty() || path.front() != '/') return nullptr;
  // Segments are viewed in place; a path longer than any pattern fits none.
  std::array<std::string_view, kMaxSegments> segments;
  std::size_t count = 0;
  forEachSegment(path, [&](std::string_view raw) {
    if (count < kMaxSegments) segments[count] = raw;
    ++count;
  });
  if (count > kMaxSegments) return nullptr;

  for (const auto& compiled : routes_) {
    if (compiled.route.method != request.method || compiled.segments.size() != count) continue;
    bool fits = true;
    for (std::size_t i = 0; fits && i < count; ++i) {
      const Segment& want = compiled.segments[i];
      std::string_view raw = segments[i];
      if (want.wildcard) {
        fits = !raw.empty();
      } else if (raw.find('%') == std::string_view::npos) {
        fits = raw == want.text;
      } else {
        fits = decodedSegment(raw) == want.text;
      }
    }
    if (!fits) continue;
    request.pathValues.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Segment& want = compiled.segments[i];
      if (want.wildcard) request.pathValues.emplace_back(want.text, decodedSegment(segments[i]));
    }
    return &compiled.route;
  }
  return nullptr;
}

}  // namespace lumakor::http
