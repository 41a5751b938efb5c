/*
 * Implements the message values: header fields are looked up by a linear scan with ASCII case
 * folding, query strings are split at "&" and percent-decoded into ordered pairs, the request
 * target is split at its first "?", and a response body is measured or assembled from its shared
 * head and tail, its plain text, or its stream.
 */
#include "http/message.h"

#include <algorithm>

namespace lumakor::http {

// Only A–Z are folded, by adding 32 ('A' is 65, 'a' is 97); every other byte must match exactly,
// and strings of different lengths never match.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The view points into fields_, so it stays valid only until add, set or remove changes the
// vector.
std::string_view Headers::get(std::string_view name) const {
  for (const auto& field : fields_) {
    if (equalsIgnoreCase(field.name, name)) return field.value;
  }
  return {};
}

bool Headers::has(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const Header& field) { return equalsIgnoreCase(field.name, name); });
}

// Every earlier field of that name goes first, so the new one lands at the end of the order.
void Headers::set(std::string_view name, std::string_view value) {
  remove(name);
  add(name, value);
}

void Headers::add(std::string_view name, std::string_view value) {
  fields_.push_back(Header{std::string(name), std::string(value)});
}

void Headers::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Header& field) { return equalsIgnoreCase(field.name, name); });
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two more characters: for "a%2" (size 3) at i = 1, 1 + 2 >= 3, so the whole
      // text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // For "%2B", high 2 and low 11 give 2 * 16 + 11 = 43; any byte value, NUL included, can come
      // out.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plusAsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

QueryParams QueryParams::parse(std::string_view rawQuery) {
  QueryParams params;
  while (!rawQuery.empty()) {
    std::size_t amp = rawQuery.find('&');
    std::string_view pair = rawQuery.substr(0, amp);
    // The rest is taken before any pair is dropped, so a skipped pair still moves the loop on.
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    // Empty pairs and pairs holding a semicolon are dropped, as browsers and
    // common servers no longer treat ";" as a separator.
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    std::size_t equals = pair.find('=');
    auto key = percentDecode(pair.substr(0, equals), true);
    // A pair without "=", such as "tenantId", keeps an empty value, so has() still finds it.
    auto value = percentDecode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    // A malformed escape in either half drops the whole pair.
    if (!key || !value) continue;
    params.pairs_.emplace_back(std::move(*key), std::move(*value));
  }
  return params;
}

bool QueryParams::has(std::string_view name) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [&](const auto& pair) { return pair.first == name; });
}

std::optional<std::string> QueryParams::first(std::string_view name) const {
  for (const auto& [key, value] : pairs_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string QueryParams::get(std::string_view name) const { return first(name).value_or(""); }

std::string_view Request::path() const {
  std::string_view t = target;
  // Without a "?", find gives npos and substr returns the whole target.
  return t.substr(0, t.find('?'));
}

std::string_view Request::rawQuery() const {
  std::string_view t = target;
  std::size_t question = t.find('?');
  return question == std::string_view::npos ? std::string_view() : t.substr(question + 1);
}

std::string Request::pathValue(std::string_view name) const {
  for (const auto& [key, value] : pathValues) {
    if (key == name) return value;
  }
  return {};
}

std::size_t bodySize(const Response& response) {
  // A streamed body is not counted here: only `body` is measured.
  if (!response.shared) return response.body.size();
  return response.shared->head.size() + response.body.size() + response.shared->tail.size();
}

std::string materialize(const Response& response) {
  // Shared text is checked first, so streamBody is ignored when both are set.
  if (response.shared) {
    std::string whole;
    whole.reserve(bodySize(response));
    whole.append(response.shared->head).append(response.body).append(response.shared->tail);
    return whole;
  }
  if (!response.streamBody) return response.body;
  StringSink writer;
  BodySource source = response.streamBody();
  // Each call writes one piece into the sink; the piece written by the call that returns false is
  // kept too.
  while (source(writer)) {
  }
  return writer.body;
}

}  // namespace lumakor::http
