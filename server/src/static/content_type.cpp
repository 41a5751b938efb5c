#include "static/content_type.h"

#include <array>

#include "http/message.h"

namespace lumakor::web {

namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kXml = "text/xml; charset=utf-8";
constexpr std::string_view kBinary = "application/octet-stream";

struct Extension {
  std::string_view extension;  // lower case, without the dot
  std::string_view contentType;
};

constexpr std::array<Extension, 23> kExtensions = {{
    {"html", kHtml},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"txt", kPlainText},
    {"xml", kXml},
    {"pdf", "application/pdf"},
}};

// A signature that the head of a file starts with.
struct Signature {
  std::string_view bytes;
  std::string_view contentType;
};

using namespace std::string_view_literals;

constexpr std::array<Signature, 12> kSignatures = {{
    {"%PDF-"sv, "application/pdf"},
    {"\x89PNG\r\n\x1A\n"sv, "image/png"},
    {"\xFF\xD8\xFF"sv, "image/jpeg"},
    {"GIF87a"sv, "image/gif"},
    {"GIF89a"sv, "image/gif"},
    {"\x00\x00\x01\x00"sv, "image/x-icon"},
    {"\x00\x00\x02\x00"sv, "image/x-icon"},
    {"wOFF"sv, "font/woff"},
    {"wOF2"sv, "font/woff2"},
    {"\x00\x01\x00\x00"sv, "font/ttf"},
    {"OTTO"sv, "font/otf"},
    {"\x00"
     "asm"sv,
     "application/wasm"},
}};

// The tags that mark the start of an HTML document, compared without regard
// to letter case and followed by a space or ">".
constexpr std::array<std::string_view, 17> kHtmlTags = {
    "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table", "<a",
    "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<!--"};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && http::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool htmlTagAt(std::string_view text) {
  for (std::string_view tag : kHtmlTags) {
    if (!startsWithIgnoringCase(text, tag) || text.size() == tag.size()) continue;
    char next = text[tag.size()];
    if (next == ' ' || next == '>') return true;
  }
  return false;
}

// Bytes that never appear in text: C0 controls other than tab, line feed,
// form feed, carriage return and escape.
bool binaryByte(unsigned char c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

// utf8Text is true when `head` is well-formed UTF-8 without binary bytes; a
// sequence cut by the end of a truncated head still counts.
bool utf8Text(std::string_view head, bool truncated) {
  std::size_t i = 0;
  while (i < head.size()) {
    auto c = static_cast<unsigned char>(head[i]);
    if (c < 0x80) {
      if (binaryByte(c)) return false;
      ++i;
      continue;
    }
    std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= head.size()) return truncated;
      auto next = static_cast<unsigned char>(head[i + k]);
      bool inRange = next >= 0x80 && next <= 0xBF;
      // The second byte also rules out overlong forms, surrogates and code
      // points past U+10FFFF.
      if (k == 1 && c == 0xE0) inRange = next >= 0xA0 && next <= 0xBF;
      if (k == 1 && c == 0xED) inRange = next >= 0x80 && next <= 0x9F;
      if (k == 1 && c == 0xF0) inRange = next >= 0x90 && next <= 0xBF;
      if (k == 1 && c == 0xF4) inRange = next >= 0x80 && next <= 0x8F;
      if (!inRange) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string_view contentTypeForName(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view extension = name.substr(dot + 1);
  for (const auto& known : kExtensions) {
    if (http::equalsIgnoreCase(extension, known.extension)) return known.contentType;
  }
  return {};
}

std::string_view sniffContentType(std::string_view head, bool truncated) {
  if (head.size() > kSniffLength) {
    head = head.substr(0, kSniffLength);
    truncated = true;
  }
  for (const auto& signature : kSignatures) {
    if (head.substr(0, signature.bytes.size()) == signature.bytes) return signature.contentType;
  }
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") return "image/webp";

  // Markup may follow white space and a UTF-8 byte-order mark.
  std::string_view markup = head;
  if (markup.substr(0, 3) == "\xEF\xBB\xBF") markup.remove_prefix(3);
  while (!markup.empty() &&
         (markup[0] == ' ' || markup[0] == '\t' || markup[0] == '\n' || markup[0] == '\r' || markup[0] == '\f')) {
    markup.remove_prefix(1);
  }
  if (markup.substr(0, 5) == "<?xml") return kXml;
  if (htmlTagAt(markup)) return kHtml;

  return utf8Text(head, truncated) ? kPlainText : kBinary;
}

}  // namespace lumakor::web
