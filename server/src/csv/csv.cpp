/*
 * Writer gathers each record's bytes in a fixed buffer and passes it to the sink whenever it fills
 * or flush is called. After the sink's first failed write, ok_ stays false, append copies nothing
 * and every call reports false. appendField quotes only fields that need it.
 */
#include "csv/csv.h"

#include <cstring>

#include "text/text.h"

namespace lumakor::csv {

std::string csvSafe(std::string_view field) {
  std::string_view rest = text::trimLeadingSpace(field);
  if (!rest.empty() && std::string_view("=+-@").find(rest.front()) != std::string_view::npos) {
    std::string guarded = "'";
    guarded += field;
    return guarded;
  }
  return std::string(field);
}

namespace {

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  std::size_t length = 0;
  // Only the field's first UTF-8 character is decoded; white space there makes the field quoted.
  return text::isWhiteSpace(text::decodeUtf8(field, 0, length));
}

}  // namespace

bool Writer::writeRaw(std::string_view bytes) {
  append(bytes);
  return ok_;
}

bool Writer::writeRecord(std::initializer_list<std::string_view> fields) { return writeRecordRange(fields); }

void Writer::appendField(std::string_view field) {
  if (!needsQuotes(field)) {
    append(field);
    return;
  }
  append("\"");
  for (std::size_t start = 0;;) {
    std::size_t quote = field.find('"', start);
    if (quote == std::string_view::npos) {
      append(field.substr(start));
      break;
    }
    // The slice ends with the quote itself and one more quote follows, so a"b becomes "a""b".
    append(field.substr(start, quote + 1 - start));
    append("\"");
    start = quote + 1;
  }
  append("\"");
}

void Writer::append(std::string_view bytes) {
  while (ok_ && !bytes.empty()) {
    if (used_ == kBufferSize && !flush()) return;
    std::size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

bool Writer::flush() {
  if (ok_ && used_ > 0) {
    ok_ = out_.write(std::string_view(buffer_.data(), used_));
    // used_ is reset even after a failed write.
    used_ = 0;
  }
  return ok_;
}

}  // namespace lumakor::csv
