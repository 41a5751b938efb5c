/*
 * Tests the CSV helpers: csvSafe guarding formula-like fields with an apostrophe, Writer quoting
 * only where needed, and Writer giving up once its sink refuses a write.
 */
#include "csv/csv.h"

#include <gtest/gtest.h>

namespace lumakor {
namespace {

// A field is guarded when its first character after leading white space is '=', '+', '-' or '@'.
// Empty and all-white fields stay as they are.
TEST(CsvSafe, GuardsFormulaLikeFields) {
  struct Case {
    const char* field;
    const char* safe;
  };
  const Case cases[] = {
      {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
      {" -5", "' -5"},
      {"+1,2", "'+1,2"},
      {"@x", "'@x"},
      {"\xC2\xA0=x", "'\xC2\xA0=x"},  // leading no-break space is white space too
      {"a=b", "a=b"},
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(csv::csvSafe(c.field), c.safe) << c.field;
}

// Commas, double quotes (which are doubled), a leading space, line breaks and a leading
// backslash-dot force quotes. The same pair later in a field does not.
TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  StringSink body;
  csv::Writer writer(body);
  writer.writeRaw(csv::kByteOrderMark);
  writer.writeRecord({"plain", "", "a,b", "say \"hi\"", " lead", "\\.", "x\\.", "line\nbreak", "cr\r"});
  writer.writeRecord({csv::csvSafe("+1,2"), csv::csvSafe(" -5")});
  writer.flush();
  EXPECT_EQ(body.body,
            "\xEF\xBB\xBFplain,,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"\\.\",x\\.,\"line\nbreak\",\"cr\r\"\n"
            "\"'+1,2\",' -5\n");
}

class FailingWriter : public ByteSink {
 public:
  bool write(std::string_view) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

// The first record reaches the sink and fails. From then on, records and flush fail without
// writing, so calls stays 1.
TEST(CsvWriter, StopsAfterTheFirstFailedWrite) {
  FailingWriter body;
  csv::Writer writer(body);
  std::string big(5000, 'x');
  EXPECT_FALSE(writer.writeRecord({big}));
  EXPECT_FALSE(writer.writeRecord({big}));
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(body.calls, 1);
}

}  // namespace
}  // namespace lumakor
