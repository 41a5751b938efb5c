#include "static/file_response.h"

#include <unistd.h>

#include <vector>

#include "static/byte_ranges.h"
#include "static/content_type.h"
#include "support/random.h"
#include "time/http_date.h"

namespace lumakor::web {

namespace {

// How much of the file is read at a time while the body is sent.
constexpr std::size_t kReadChunk = std::size_t{16} * 1024;

// Piece is one stretch of a body: literal text, or bytes of the file.
struct Piece {
  std::string text;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // of the file bytes; 0 for text
};

std::uint64_t bodyLength(const std::vector<Piece>& pieces) {
  std::uint64_t total = 0;
  for (const auto& piece : pieces) total += piece.text.size() + piece.length;
  return total;
}

// FilePieces sends the pieces in order, a read of the file at a time. A
// file that shrank since it was measured ends the body early; the server
// then sees fewer bytes than declared and closes the connection rather than
// send a wrong answer.
class FilePieces {
 public:
  FilePieces(std::shared_ptr<FileHandle> file, std::shared_ptr<const std::vector<Piece>> pieces)
      : file_(std::move(file)), pieces_(std::move(pieces)) {}

  bool operator()(http::BodyWriter& out) {
    while (next_ < pieces_->size()) {
      const Piece& piece = (*pieces_)[next_];
      if (!textSent_) {
        textSent_ = true;
        done_ = 0;
        if (!piece.text.empty() && !out.write(piece.text)) return false;
      }
      if (done_ == piece.length) {
        ++next_;
        textSent_ = false;
        continue;
      }
      if (buffer_.empty()) buffer_.resize(kReadChunk);
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.length - done_, buffer_.size()));
      ssize_t got = ::pread(file_->get(), buffer_.data(), want, static_cast<off_t>(piece.offset + done_));
      if (got <= 0) return false;
      done_ += static_cast<std::uint64_t>(got);
      return out.write(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
    }
    return false;
  }

 private:
  std::shared_ptr<FileHandle> file_;
  std::shared_ptr<const std::vector<Piece>> pieces_;
  std::size_t next_ = 0;    // the piece being sent
  bool textSent_ = false;   // the text of piece next_ is written
  std::uint64_t done_ = 0;  // the file bytes of piece next_ written so far
  std::string buffer_;
};

http::Response withBody(int status, std::shared_ptr<FileHandle> file, std::vector<Piece> pieces) {
  http::Response response;
  response.status = status;
  response.headers.set("Content-Length", std::to_string(bodyLength(pieces)));
  response.streamBody = [file = std::move(file),
                         pieces = std::make_shared<const std::vector<Piece>>(std::move(pieces))] {
    return http::BodySource(FilePieces{file, pieces});
  };
  return response;
}

http::Response bare(int status) {
  http::Response response;
  response.status = status;
  return response;
}

std::string_view contentType(int fd, const FileInfo& info) {
  std::string_view known = contentTypeForName(info.name);
  if (!known.empty()) return known;
  char head[kSniffLength];
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
  return sniffContentType(std::string_view(head, length), info.size > length);
}

// multipartBoundary is random (24 hexadecimal digits from the secure
// source that ids come from), so that it cannot turn up inside the file.
std::string multipartBoundary() { return newID(""); }

std::string contentRange(const ByteRange& range, std::uint64_t size) {
  return "bytes " + std::to_string(range.start) + "-" + std::to_string(range.start + range.length - 1) + "/" +
         std::to_string(size);
}

// An entity tag in a precondition: this server sends none, so only "*"
// (any current representation) can match.
bool matchesAny(std::string_view condition) { return condition == "*"; }

// Precondition is the verdict of the conditional headers.
enum class Precondition { proceed, notModified, failed };

Precondition checkPreconditions(const http::Headers& headers, std::int64_t modified) {
  if (headers.has("If-Match")) {
    if (!matchesAny(headers.get("If-Match"))) return Precondition::failed;
  } else if (auto since = parseHttpDate(headers.get("If-Unmodified-Since")); since && modified > *since) {
    return Precondition::failed;
  }
  if (headers.has("If-None-Match")) {
    return matchesAny(headers.get("If-None-Match")) ? Precondition::notModified : Precondition::proceed;
  }
  if (auto since = parseHttpDate(headers.get("If-Modified-Since")); since && modified <= *since) {
    return Precondition::notModified;
  }
  return Precondition::proceed;
}

// rangeApplies: If-Range names the version the client holds part of; when
// that is not this one, the client gets the whole file instead.
bool rangeApplies(const http::Headers& headers, std::int64_t modified) {
  if (!headers.has("If-Range")) return true;
  auto date = parseHttpDate(headers.get("If-Range"));
  return date && *date == modified;
}

}  // namespace

http::Response fileResponse(const http::Request& request, std::shared_ptr<FileHandle> file, const FileInfo& info) {
  const http::Headers& headers = request.headers;
  std::string lastModified = formatHttpDate(info.modifiedSeconds);

  Precondition precondition = checkPreconditions(headers, info.modifiedSeconds);
  if (precondition != Precondition::proceed) {
    http::Response response = bare(precondition == Precondition::notModified ? 304 : 412);
    response.headers.set("Last-Modified", lastModified);
    return response;
  }

  RangeRequest ranges;
  if (rangeApplies(headers, info.modifiedSeconds)) ranges = parseRange(headers.get("Range"), info.size);

  http::Response response;
  std::string_view type = ranges.kind == RangeRequest::Kind::unsatisfiable ? "" : contentType(file->get(), info);
  if (ranges.kind == RangeRequest::Kind::unsatisfiable) {
    response = bare(416);
    response.headers.set("Content-Range", "bytes */" + std::to_string(info.size));
  } else if (ranges.kind == RangeRequest::Kind::whole) {
    response = withBody(200, std::move(file), {Piece{{}, 0, info.size}});
    response.headers.set("Content-Type", type);
  } else if (ranges.ranges.size() == 1) {
    const ByteRange& range = ranges.ranges.front();
    response = withBody(206, std::move(file), {Piece{{}, range.start, range.length}});
    response.headers.set("Content-Type", type);
    response.headers.set("Content-Range", contentRange(range, info.size));
  } else {
    std::string boundary = multipartBoundary();
    std::vector<Piece> pieces;
    for (const ByteRange& range : ranges.ranges) {
      std::string partHead = pieces.empty() ? "--" : "\r\n--";
      partHead += boundary + "\r\nContent-Type: " + std::string(type) +
                  "\r\nContent-Range: " + contentRange(range, info.size) + "\r\n\r\n";
      pieces.push_back(Piece{std::move(partHead), range.start, range.length});
    }
    pieces.push_back(Piece{"\r\n--" + boundary + "--\r\n", 0, 0});
    response = withBody(206, std::move(file), std::move(pieces));
    response.headers.set("Content-Type", "multipart/byteranges; boundary=" + boundary);
  }
  response.headers.set("Accept-Ranges", "bytes");
  response.headers.set("Last-Modified", lastModified);
  return response;
}

}  // namespace lumakor::web
