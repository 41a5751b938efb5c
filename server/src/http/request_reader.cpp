#include "http/request_reader.h"

#include <algorithm>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.h"

namespace lumakor::http {

namespace beast = boost::beast;
using error_code = boost::system::error_code;

namespace {

// AbsoluteForm is a request target in absolute form split into the parts
// that matter here: "http://127.0.0.1:8090/api/v1/health?x" names the host
// "127.0.0.1:8090" and the target "/api/v1/health?x".
struct AbsoluteForm {
  std::string_view authority;
  std::string originForm;
};

// absoluteForm splits a target in absolute form with the http scheme (in
// any letter case), or returns nothing for any other target. An empty
// authority and one with user information are not accepted: an http
// address may carry neither.
std::optional<AbsoluteForm> absoluteForm(std::string_view target) {
  constexpr std::string_view kScheme = "http://";
  if (target.size() < kScheme.size() || !equalsIgnoreCase(target.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = target.substr(kScheme.size());
  const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  // An empty path is the root, as in the origin form.
  std::string_view pathAndQuery = rest.substr(end);
  std::string originForm = pathAndQuery.starts_with('/') ? "" : "/";
  originForm += pathAndQuery;
  return AbsoluteForm{authority, std::move(originForm)};
}

}  // namespace

// Parser feeds Beast's parser straight into a Request: the request line and
// header fields as they are read, the body up to kBodyCaptureLimit bytes.
class RequestReader::Parser final : public beast::http::basic_parser<true> {
 public:
  explicit Parser(Request& request) : request_(request) {
    header_limit(static_cast<std::uint32_t>(kHeaderLimit));
    body_limit(boost::none);  // the capture limit below applies instead
  }

  [[nodiscard]] int version() const { return version_; }
  [[nodiscard]] bool expectsContinue() const { return expectContinue_; }
  // unsupportedCoding is true when the body has a transfer coding other
  // than chunked alone, which the server cannot undo.
  [[nodiscard]] bool unsupportedCoding() const { return unsupportedCoding_; }
  // codingInHttp10 is true for an HTTP/1.0 request with a transfer coding.
  [[nodiscard]] bool codingInHttp10() const { return version_ < 11 && codings_; }

 private:
  // A target in absolute form (RFC 9112, section 3.2.2) is taken apart: its
  // path and query become the target, and its authority the request's host,
  // in place of any Host field.
  void on_request_impl(beast::http::verb, beast::string_view method, beast::string_view target, int version,
                       error_code& ec) override {
    std::optional<AbsoluteForm> absolute = absoluteForm(std::string_view(target.data(), target.size()));
    std::string_view originForm = absolute ? std::string_view(absolute->originForm) : std::string_view(target);
    if (!validRequestTarget(originForm)) {
      ec = beast::http::error::bad_target;
      return;
    }
    request_.method.assign(method.data(), method.size());
    request_.target.assign(originForm);
    if (absolute) authority_ = std::string(absolute->authority);
    version_ = version;
  }

  void on_response_impl(int, beast::string_view, int, error_code&) override {}

  void on_field_impl(beast::http::field name, beast::string_view nameText, beast::string_view value,
                     error_code&) override {
    // Fields after the head are trailers: they are dropped.
    if (is_header_done()) return;
    if (name == beast::http::field::host) ++hosts_;
    if (name == beast::http::field::expect && equalsIgnoreCase(value, "100-continue")) expectContinue_ = true;
    if (name == beast::http::field::transfer_encoding) {
      ++codings_;
      // Beast takes the chunked framing off whatever codings come before
      // it, and reads a body whose only coding is unknown as no body at
      // all: its bytes would be read as the next request.
      if (!equalsIgnoreCase(value, "chunked")) unsupportedCoding_ = true;
    }
    request_.headers.add(nameText, value);
  }

  // HTTP/1.1 requires exactly one Host field, even with a target in
  // absolute form; HTTP/1.0 allows none.
  void on_header_impl(error_code& ec) override {
    if (hosts_ > 1 || (version_ >= 11 && hosts_ == 0)) ec = beast::http::error::bad_field;
    if (unsupportedCoding_ || codingInHttp10()) ec = beast::http::error::bad_transfer_encoding;
    if (authority_) request_.headers.set("Host", *authority_);
  }

  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    if (length) request_.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kBodyCaptureLimit)));
  }

  std::size_t on_body_impl(beast::string_view body, error_code& ec) override { return capture(body, ec); }

  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}

  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code& ec) override {
    return capture(body, ec);
  }

  void on_finish_impl(error_code&) override {}

  std::size_t capture(beast::string_view body, error_code& ec) {
    std::size_t room = kBodyCaptureLimit - request_.body.size();
    if (body.size() > room) {
      request_.body.append(body.data(), room);
      request_.bodyTruncated = true;
      ec = beast::http::error::body_limit;
      return room;
    }
    request_.body.append(body.data(), body.size());
    return body.size();
  }

  Request& request_;
  std::optional<std::string> authority_;  // of a target in absolute form
  int version_ = 11;
  int hosts_ = 0;
  int codings_ = 0;  // Transfer-Encoding fields
  bool expectContinue_ = false;
  bool unsupportedCoding_ = false;
};

RequestReader::RequestReader() : parser_(std::make_unique<Parser>(request_)) {}

RequestReader::~RequestReader() = default;

bool RequestReader::headerDone() const { return parser_->is_header_done(); }
int RequestReader::version() const { return parser_->version(); }
bool RequestReader::keepAlive() const { return parser_->keep_alive(); }

RequestReader::Step RequestReader::read(beast::flat_buffer& buffer) {
  Parser& parser = *parser_;
  if (refusal_ != 0) return Step::refuse;
  while (buffer.size() > 0 && !parser.is_done()) {
    const bool inHeader = !parser.is_header_done();
    error_code ec;
    std::size_t used = parser.put(buffer.data(), ec);
    buffer.consume(used);
    if (ec && ec != beast::http::error::need_more) {
      if (request_.bodyTruncated) return Step::complete;
      if (parser.codingInHttp10()) return refuse(400);
      if (parser.unsupportedCoding()) return refuse(501);
      return refuse(ec == beast::http::error::header_limit ? 431 : 400);
    }
    if (inHeader) {
      // Beast limits only the part of the block that it has not consumed
      // yet, so a block that arrives in several reads is measured here as
      // a whole: what was consumed, and while the block is incomplete, what
      // waits in the buffer plus the byte that must still come.
      headerBytes_ += used;
      if (parser.is_header_done() ? headerBytes_ > kHeaderLimit : headerBytes_ + buffer.size() >= kHeaderLimit) {
        return refuse(431);
      }
    }
    if (ec) break;  // the parser needs more bytes
  }
  if (parser.is_done()) return Step::complete;
  if (!parser.is_header_done()) return Step::needMore;
  // Body bytes are always consumed as they come, so what still waits is a
  // chunk-size line or the trailer section that the parser cannot take
  // until it is whole.
  if (buffer.size() >= kHeaderLimit) return refuse(431);
  if (parser.expectsContinue() && parser.version() >= 11 && !continueSent_) {
    continueSent_ = true;
    return Step::sendContinue;
  }
  return Step::needMore;
}

RequestReader::Step RequestReader::refuse(int status) {
  refusal_ = status;
  return Step::refuse;
}

}  // namespace lumakor::http
