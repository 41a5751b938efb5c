// The CSV writer on arbitrary fields, each passed through csvSafe as every
// export does. The output must read back, by RFC 4180 with line feeds, as
// exactly the guarded fields, so quoting faults show up and not only
// crashes. The input's first byte separates fields and its second records.

#include <optional>
#include <string>
#include <vector>

#include "csv/csv.h"
#include "fuzz_check.h"
#include "text/text.h"

using namespace lumakor;

namespace {

using Records = std::vector<std::vector<std::string>>;

struct ReadField {
  std::string text;
  bool quoted = false;
};

// readCsv reads `text` strictly: every record ends with a line feed, a bare
// field holds no double quote or carriage return, a quoted one doubles its
// quotes and is followed by a comma or the line's end.
std::optional<std::vector<std::vector<ReadField>>> readCsv(std::string_view text) {
  std::vector<std::vector<ReadField>> records;
  std::size_t at = 0;
  while (at < text.size()) {
    std::vector<ReadField> record;
    for (;;) {
      ReadField field;
      if (at < text.size() && text[at] == '"') {
        field.quoted = true;
        for (++at;; ++at) {
          if (at >= text.size()) return std::nullopt;
          if (text[at] != '"') {
            field.text += text[at];
          } else if (at + 1 < text.size() && text[at + 1] == '"') {
            field.text += '"';
            ++at;
          } else {
            ++at;
            break;
          }
        }
      } else {
        std::size_t end = text.find_first_of(",\n", at);
        if (end == std::string_view::npos) return std::nullopt;
        field.text = text.substr(at, end - at);
        if (field.text.find_first_of("\"\r") != std::string::npos) return std::nullopt;
        at = end;
      }
      record.push_back(std::move(field));
      if (at >= text.size()) return std::nullopt;
      if (text[at++] == '\n') break;
      if (text[at - 1] != ',') return std::nullopt;
    }
    records.push_back(std::move(record));
  }
  return records;
}

Records split(std::string_view input) {
  Records records;
  if (input.size() < 2) return records;
  const char fieldSeparator = input[0];
  const char recordSeparator = input[1];
  records.emplace_back(1);
  for (char c : input.substr(2)) {
    if (c == recordSeparator) {
      records.emplace_back(1);
    } else if (c == fieldSeparator) {
      records.back().emplace_back();
    } else {
      records.back().back() += c;
    }
  }
  return records;
}

// FailingWriter takes `accepted` writes and refuses every one after them.
class FailingWriter : public ByteSink {
 public:
  explicit FailingWriter(std::size_t accepted) : accepted_(accepted) {}
  bool write(std::string_view bytes) override {
    fuzz::check(!refused_, "written to after a refused write");
    if (accepted_ == 0) {
      refused_ = true;
      return false;
    }
    --accepted_;
    body.append(bytes);
    return true;
  }
  std::string body;

 private:
  std::size_t accepted_;
  bool refused_ = false;
};

bool startsFormula(std::string_view cell) {
  std::string_view rest = text::trimLeadingSpace(cell);
  return !rest.empty() && std::string_view("=+-@").find(rest.front()) != std::string_view::npos;
}

}  // namespace

LUMAKOR_FUZZ_TARGET(csv_writer) {
  Records records = split(input);
  Records guarded;
  for (const auto& record : records) {
    auto& out = guarded.emplace_back();
    for (const std::string& field : record) {
      std::string safe = csv::csvSafe(field);
      fuzz::check(safe == field || safe == "'" + field, "csvSafe changed more than a leading apostrophe");
      fuzz::check(!startsFormula(safe), "a guarded cell still starts a formula");
      out.push_back(std::move(safe));
    }
  }

  StringSink body;
  {
    csv::Writer writer(body);
    fuzz::check(writer.writeRaw(csv::kByteOrderMark), "writing the byte order mark failed");
    for (const auto& record : guarded) fuzz::check(writer.writeRecordRange(record), "writing a record failed");
    fuzz::check(writer.flush(), "flushing failed");
  }

  std::string_view written = body.body;
  fuzz::check(written.starts_with(csv::kByteOrderMark), "no byte order mark");
  auto read = readCsv(written.substr(csv::kByteOrderMark.size()));
  fuzz::check(read.has_value(), "the output is not well-formed CSV");
  fuzz::check(read->size() == guarded.size(), "the number of records changed");
  for (std::size_t r = 0; r < guarded.size(); ++r) {
    const auto& cells = (*read)[r];
    fuzz::check(cells.size() == guarded[r].size(), "the number of fields changed");
    for (std::size_t f = 0; f < cells.size(); ++f) {
      fuzz::check(cells[f].text == guarded[r][f], "a field does not read back");
      std::size_t length = 0;
      bool leadingSpace = !cells[f].text.empty() && text::isWhiteSpace(text::decodeUtf8(cells[f].text, 0, length));
      fuzz::check(cells[f].quoted || (!leadingSpace && cells[f].text != "\\."), "a field that needs quotes is bare");
    }
  }

  // A client that goes away: the writer stops at the refused write and sends
  // nothing after it; what got through is the start of the whole.
  FailingWriter failing(input.size() % 3);
  {
    csv::Writer writer(failing);
    bool ok = writer.writeRaw(csv::kByteOrderMark);
    for (const auto& record : guarded) ok = writer.writeRecordRange(record) && ok;
    ok = writer.flush() && ok;
    fuzz::check(ok || !writer.flush(), "a writer recovered after a refused write");
  }
  fuzz::check(written.starts_with(failing.body), "a failing client received other bytes");
}
