#pragma once

// CSV downloads: UTF-8 after a byte-order mark, fields separated by commas,
// lines ended by a line feed alone, written through a 4096-byte buffer while
// the rows are produced.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/byte_sink.h"

namespace lumakor::csv {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kContentType = "text/csv; charset=utf-8";

// csvSafe keeps a spreadsheet from reading a field as a formula: when the
// field, after its leading white space, starts with "=", "+", "-" or "@", it
// gets an apostrophe in front of the whole, untrimmed value.
std::string csvSafe(std::string_view field);

// Writer writes CSV records to a sink (a response body) through a 4096-byte buffer.
// Once a write to the client fails, every later call returns false and
// writes nothing.
class Writer {
 public:
  explicit Writer(ByteSink& out) : out_(out) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // writeRaw writes bytes as they are (the byte-order mark).
  bool writeRaw(std::string_view bytes);
  // writeRecord writes one line. A field is quoted when it holds a comma, a
  // double quote, a carriage return or a line feed, when it begins with a
  // white-space character, or when it is exactly a backslash and a full stop;
  // inside quotes a double quote is doubled.
  bool writeRecord(std::initializer_list<std::string_view> fields);
  template <class Range>
  bool writeRecordRange(const Range& fields) {
    bool first = true;
    for (const auto& f : fields) {
      if (!first) append(",");
      first = false;
      appendField(f);
    }
    append("\n");
    return ok_;
  }
  // flush sends what the buffer holds.
  bool flush();

 private:
  void appendField(std::string_view field);
  void append(std::string_view bytes);

  static constexpr std::size_t kBufferSize = 4096;
  ByteSink& out_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace lumakor::csv
