/*
 * Serializes everything the server writes around a handler's body. appendResponseHead writes the
 * status line, then the handler's headers, filtered. After them come Date and the framing headers
 * that the caller chose in a Framing. appendChunkHeader writes the size line of each chunk.
 * plainRefusal builds a whole answer without a handler. httpDateNow caches the formatted date per
 * thread for reuse in every head.
 */
#include "http/wire.h"

#include <charconv>
#include <ctime>

#include "time/http_date.h"

namespace lumakor::http {

namespace {

// The comparison ignores case, so a handler's "content-length" is dropped too; appendResponseHead
// writes these four itself.
bool framingHeader(std::string_view name) {
  return equalsIgnoreCase(name, "Content-Length") || equalsIgnoreCase(name, "Transfer-Encoding") ||
         equalsIgnoreCase(name, "Connection") || equalsIgnoreCase(name, "Date");
}

bool safeFieldText(std::string_view text) {
  // The view is built with an explicit length of 3 so that it holds the NUL; a plain literal would
  // end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void appendNumber(std::string& out, std::uint64_t value, int base = 10) {
  // 24 bytes always suffice, since the largest 64-bit value has 20 decimal digits, so the error
  // result is not checked.
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, base);
  out.append(digits, end);
}

void appendField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

}  // namespace

// Every 1xx status is below 200, so 100 gives false, as do 204 and 304.
bool bodyAllowed(int status) { return status >= 200 && status != 204 && status != 304; }

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Any other status still gets a status line, with "Unknown" as its phrase.
    default: return "Unknown";
  }
}

std::optional<std::uint64_t> declaredLength(const Response& response) {
  std::string_view text = response.headers.get("Content-Length");
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "12 " fails because parsing stops before the space, "-1" fails,
  // and a value above 2^64−1 is out of range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void appendResponseHead(std::string& out, const Response& response, const Framing& framing) {
  out += "HTTP/1.1 ";
  appendNumber(out, static_cast<std::uint64_t>(response.status));
  out += ' ';
  out += reasonPhrase(response.status);
  out += "\r\n";
  for (const auto& header : response.headers) {
    // A header with CR, LF or NUL is dropped, not escaped, so its text can never end a field or
    // start a new one.
    if (framingHeader(header.name) || !safeFieldText(header.name) || !safeFieldText(header.value)) continue;
    appendField(out, header.name, header.value);
  }
  appendField(out, "Date", httpDateNow());
  // When no body is allowed, no length or coding is written at all. untilClose writes nothing here
  // either, since the closing connection marks the end of the body.
  if (bodyAllowed(response.status)) {
    if (framing.kind == Framing::Kind::length) {
      out += "Content-Length: ";
      appendNumber(out, framing.length);
      out += "\r\n";
    } else if (framing.kind == Framing::Kind::chunked) {
      appendField(out, "Transfer-Encoding", "chunked");
    }
  }
  // close wins over keepAlive when both are set.
  if (framing.close) {
    appendField(out, "Connection", "close");
  } else if (framing.keepAlive) {
    appendField(out, "Connection", "keep-alive");
  }
  out += "\r\n";
}

void appendChunkHeader(std::string& out, std::size_t size) {
  // The size is written in lowercase hex, so 4096 gives "1000\r\n".
  appendNumber(out, size, 16);
  out += "\r\n";
}

std::string plainRefusal(int status) {
  // For 431 the body is "431 Request Header Fields Too Large".
  std::string body = std::to_string(status) + " " + std::string(reasonPhrase(status));
  Response response;
  response.status = status;
  response.headers.set("Content-Type", "text/plain; charset=utf-8");
  std::string out;
  // The Framing sets close, so every refusal ends the connection.
  appendResponseHead(out, response, Framing{Framing::Kind::length, body.size(), true});
  return out + body;
}

std::string_view httpDateNow() {
  // Each thread keeps its own cache, so no lock is needed. The text is reformatted only when the
  // second changes, and the returned view points into this thread's string.
  thread_local std::time_t formattedSecond = -1;
  thread_local std::string formatted;
  std::time_t now = std::time(nullptr);
  if (now != formattedSecond) {
    formatted = formatHttpDate(now);
    formattedSecond = now;
  }
  return formatted;
}

}  // namespace lumakor::http
