#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "json/packed_list.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/state.h"
#include "text_reuse_edits.h"

namespace lumakor {
namespace {

using json::ReadResult;

TEST(JsonWriter, FloatsInShortestRoundTripForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {1.5, "1.5"},
      {0.65, "0.65"},
      {0.82, "0.82"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {1e100, "1e+100"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.25e-7, "1.25e-7"},
      {1e-100, "1e-100"},
      {123456.789, "123456.789"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-2.5e-9, "-2.5e-9"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::appendDouble(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(JsonWriter, StringsAreHtmlSafeAndRepairInvalidUtf8) {
  struct Case {
    std::string value;
    const char* text;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"quote\" back\\slash", R"("quote\" back\\slash")"},
      {"\n\r\t\b\f\x01\x1f", R"("\n\r\t\b\f\u0001\u001f")"},
      {"Север · демо", "\"Север · демо\""},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")"},
      {"bad\xFF"
       "end",
       R"("bad\ufffdend")"},
      {"cut\xD0", R"("cut\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\x7f", "\"\x7f\""},
      {"long plain ascii text with an escape at the end<",
       R"("long plain ascii text with an escape at the end\u003c")"},
      {"eight ch\"eight ch&", R"("eight ch\"eight ch\u0026")"},
      {"ascii run then Север and \xE2\x80\xA8 a\x1f", R"("ascii run then Север and \u2028 a\u001f")"},
      // Longer text is tested sixteen bytes at a time: sequences across that
      // boundary, and every kind of byte after it.
      {"123456789012345Жx", "\"123456789012345Жx\""},
      {"Камеры демонстрационные\xBFи запись", R"("Камеры демонстрационные\ufffdи запись")"},
      {"0123456789abcdef\xC0\x80", R"("0123456789abcdef\ufffd\ufffd")"},
      {"0123456789abcdefЖ\xD0", R"("0123456789abcdefЖ\ufffd")"},
      {std::string("Видеопотоки и запись <b>&\"\\ ") + '\0' + " конец",
       R"("Видеопотоки и запись \u003cb\u003e\u0026\"\\ \u0000 конец")"},
      {"Android и iPhone — исходники 😀 → готово", "\"Android и iPhone — исходники 😀 → готово\""},
  };
  for (const auto& c : cases) {
    std::string out;
    json::appendString(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonWriter, RecordsInFieldOrderWithOmissionsNullsAndIndentation) {
  Event crossing;
  crossing.id = "crossing-0000";
  crossing.type = "line_crossing";
  crossing.direction = "out";
  EXPECT_EQ(json::toJson(crossing),
            R"({"id":"crossing-0000","siteId":"","cameraId":"","type":"line_crossing","occurredAt":"",)"
            R"("reviewStatus":"","direction":"out","title":""})");

  Event face;
  face.confidence = 0.0;  // present but zero: written, since only absent optionals are omitted
  EXPECT_NE(json::toJson(face).find(R"("confidence":0,)"), std::string::npos);

  State state;
  state.version = 1;
  state.mode = "demo";
  state.sites = List<Site>::emptyList();
  state.cameras.push_back(Camera{.id = "c"});
  EXPECT_EQ(json::toJson(state),
            R"({"version":1,"mode":"demo","sites":[],"cameras":[{"id":"c","siteId":"","name":"","zone":"",)"
            R"("status":"","resolution":"","recording":false}],"people":null,"events":null,"audit":null})");
  EXPECT_EQ(json::toIndentedJson(state),
            "{\n"
            "  \"version\": 1,\n"
            "  \"mode\": \"demo\",\n"
            "  \"sites\": [],\n"
            "  \"cameras\": [\n"
            "    {\n"
            "      \"id\": \"c\",\n"
            "      \"siteId\": \"\",\n"
            "      \"name\": \"\",\n"
            "      \"zone\": \"\",\n"
            "      \"status\": \"\",\n"
            "      \"resolution\": \"\",\n"
            "      \"recording\": false\n"
            "    }\n"
            "  ],\n"
            "  \"people\": null,\n"
            "  \"events\": null,\n"
            "  \"audit\": null\n"
            "}");
}

TEST(JsonWriter, DefaultRecordingSettings) {
  EXPECT_EQ(json::toJson(defaultRecordingSettings()),
            R"({"version":1,"mode":"off","sensitivity":60,"minMotionPercent":1.5,"confirmationMs":700,)"
            R"("preRollSeconds":5,"postRollSeconds":15,"vegetationSuppression":true,"objectsOverride":true,)"
            R"("objectConfidence":0.65,"zones":[]})");
}

struct Probe {
  std::string name;
  std::int64_t count = 0;
  double ratio = 0;
  bool flag = false;
  std::optional<double> confidence;
  std::optional<std::string> note;
  List<std::string> tags;
  std::optional<MotionPoint> point;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &Probe::name),
                      json::field("count", &Probe::count),
                      json::field("ratio", &Probe::ratio),
                      json::field("flag", &Probe::flag),
                      json::field("confidence", &Probe::confidence),
                      json::field("note", &Probe::note),
                      json::field("tags", &Probe::tags),
                      json::field("point", &Probe::point)};
  }
};

ReadResult readProbe(std::string_view text, Probe& probe, json::UnknownMembers unknown = json::UnknownMembers::refuse) {
  return json::readFirstValue(text, probe, {unknown});
}

TEST(JsonReader, BindsMembersByKeyWithoutRegardToCase) {
  Probe p;
  auto result = readProbe(R"({"NAME":"x","Count":-0,"ratio":1e-400,"flag":true,"confidence":0.82,"note":null,)"
                          R"("tags":["a","b"],"point":{"x":0.5,"Y":1},"name":"last wins"})",
                          p);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(p.name, "last wins");
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.ratio, 0);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.confidence, 0.82);
  EXPECT_FALSE(p.note.has_value());
  EXPECT_EQ(p.tags, (List<std::string>{"a", "b"}));
  ASSERT_TRUE(p.point.has_value());
  EXPECT_EQ(p.point->x, 0.5);
  EXPECT_EQ(p.point->y, 1);
}

TEST(JsonReader, KeepsNullListsApartFromEmptyOnes) {
  Probe a;
  ASSERT_TRUE(readProbe(R"({"tags":null})", a).ok());
  EXPECT_TRUE(a.tags.isNull());
  Probe b;
  ASSERT_TRUE(readProbe(R"({"tags":[]})", b).ok());
  EXPECT_FALSE(b.tags.isNull());
  EXPECT_TRUE(b.tags.empty());
}

TEST(JsonReader, ConvertsDecimalLiteralsExactly) {
  // Values that a tokenizer's own conversion is known to miss by one unit in the last place.
  const char* literals[] = {"0.65",
                            "0.82",
                            "1.5",
                            "0.1",
                            "2.2250738585072014e-308",
                            "9007199254740993",
                            "0.3000000000000000444",
                            "123456789012345678901234567890"};
  for (const char* literal : literals) {
    Probe p;
    std::string text = std::string(R"({"ratio":)") + literal + "}";
    ASSERT_TRUE(readProbe(text, p).ok()) << literal;
    EXPECT_EQ(p.ratio, std::strtod(literal, nullptr)) << literal;
  }
}

TEST(JsonReader, RefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    ReadResult::Outcome outcome;
  };
  using O = ReadResult::Outcome;
  const Case cases[] = {
      {R"({"count":1.0})", O::mismatch},
      {R"({"count":1e2})", O::mismatch},
      {R"({"count":9223372036854775808})", O::mismatch},
      {R"({"count":"1"})", O::mismatch},
      {R"({"ratio":1e400})", O::mismatch},
      {R"({"flag":1})", O::mismatch},
      {R"({"name":{}})", O::mismatch},
      {R"({"tags":"a"})", O::mismatch},
      {R"({"tags":[1]})", O::mismatch},
      {R"({"unknown":1})", O::mismatch},
      {R"({"point":{"z":1}})", O::mismatch},
      {R"([])", O::mismatch},
      {R"("text")", O::mismatch},
      {R"({"name":"x",})", O::syntaxError},
      {R"({"unknown":1, "count":})", O::syntaxError},  // a syntax error wins over a binding error
      {R"({"name":)", O::incomplete},
      {R"({"unknown":1,"name":)", O::incomplete},
      {"", O::incomplete},
      {"   ", O::incomplete},
  };
  for (const auto& c : cases) {
    Probe p;
    EXPECT_EQ(readProbe(c.text, p).outcome, c.outcome) << c.text;
  }
}

TEST(JsonReader, IgnoresUnknownMembersWhenAsked) {
  Probe p;
  auto result = readProbe(R"({"extra":{"deep":[1,{"x":null}]},"name":"kept"})", p, json::UnknownMembers::ignore);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(p.name, "kept");
}

TEST(JsonReader, ReportsWhereTheFirstValueEnded) {
  Probe p;
  std::string_view text = R"({"name":"a"}  {"name":"b"})";
  auto result = readProbe(text, p);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(json::onlyWhitespace(text.substr(result.consumed)), false);
  EXPECT_EQ(text.substr(result.consumed).find('{'), text.substr(result.consumed).find_first_not_of(' '));
  EXPECT_FALSE(json::onlyWhitespace(text.substr(result.consumed)));
  EXPECT_TRUE(json::onlyWhitespace(" \n\t\r"));

  std::optional<RecordingSettings> settings;
  ASSERT_TRUE(json::readFirstValue("null", settings).ok());
  EXPECT_FALSE(settings.has_value());
}

TEST(JsonReader, ReplacesInvalidUtf8WithReplacementCharacters) {
  Probe p;
  ASSERT_TRUE(readProbe("{\"name\":\"a\xFF\xD0\"}", p).ok());
  EXPECT_EQ(p.name, "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Boost's tokenizer refuses lone surrogate escapes, so the reader rewrites
// them first: only escapes of lone surrogates change, and every byte keeps
// its position.
TEST(JsonReader, ReadsLoneSurrogateEscapesAsReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* value;  // the JSON string, quotes included
    std::string read;
  };
  const Case cases[] = {
      {R"("\ud800")", r},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\ud800\ud800\udc00")", r + "\xF0\x90\x80\x80"},
      {R"("\udc00\ud800")", r + r},
      {R"("\ud800\u0041")", r + "A"},
      {R"("\ud800\n")", r + "\n"},
      {R"("\ud800\\")", r + "\\"},
      {R"("\ud800\"")", r + "\""},
      {R"("\\ud800")", "\\ud800"},
      {R"("\\\ud800")", "\\" + r},
      {R"("\\\\ud800")", "\\\\ud800"},
      {R"("a\ud800 b")", "a" + r + " b"},
      {R"("\ud7ff\ue000")", "\xED\x9F\xBF\xEE\x80\x80"},
      {"\"\xFF\\udfff\"", r + r},
  };
  for (const auto& c : cases) {
    Probe p;
    std::string text = std::string(R"({"name":)") + c.value + "}";
    ReadResult result = readProbe(text, p);
    ASSERT_TRUE(result.ok()) << c.value << ": " << result.message;
    EXPECT_EQ(p.name, c.read) << c.value;
    EXPECT_EQ(result.consumed, text.size()) << c.value;
  }
  // A syntax error after a rewritten escape is reported at its own byte.
  Probe p;
  EXPECT_EQ(readProbe(R"({"name":"\ud800",})", p).message, readProbe(R"({"name":"\u0041",})", p).message);
  EXPECT_EQ(readProbe(R"({"name":"\ud800\u00")", p).message, readProbe(R"({"name":"\u0041\u00")", p).message);
  EXPECT_EQ(readProbe(R"({"name":"\ud800\u00G0"})", p).message, readProbe(R"({"name":"\u0041\u00G0"})", p).message);
  EXPECT_EQ(readProbe(R"({"name":"\ud800)", p).outcome, ReadResult::Outcome::incomplete);
}

// A key given twice is read from scratch the second time: the last value
// wins whole, whatever its letter case, and null leaves the field empty.
TEST(JsonReader, TakesTheLastValueOfARepeatedKeyWhole) {
  struct Case {
    const char* text;
    const char* written;  // the probe as the writer puts it
  };
  const Case cases[] = {
      {R"({"point":{"x":0.5,"y":1},"point":{"y":2}})",
       R"({"name":"","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":null,"point":{"x":0,"y":2}})"},
      {R"({"Point":{"x":0.5},"pOINT":{"y":2}})",
       R"({"name":"","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":null,"point":{"x":0,"y":2}})"},
      {R"({"point":{"x":0.5},"point":null})",
       R"({"name":"","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":null,"point":null})"},
      {R"({"name":"a","count":3,"ratio":1.5,"flag":true,"name":null,"count":null,"ratio":null,"flag":null})",
       R"({"name":"","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":null,"point":null})"},
      {R"({"note":"a","confidence":0.5,"tags":["a"],"note":null,"confidence":null,"tags":null})",
       R"({"name":"","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":null,"point":null})"},
      {R"({"tags":["a","b"],"tags":["c"],"name":"x","name":"y"})",
       R"({"name":"y","count":0,"ratio":0,"flag":false,"confidence":null,"note":null,"tags":["c"],"point":null})"},
  };
  for (const auto& c : cases) {
    Probe p;
    ReadResult result = readProbe(c.text, p);
    ASSERT_TRUE(result.ok()) << c.text << ": " << result.message;
    EXPECT_EQ(json::toJson(p), c.written) << c.text;
  }
}

// After the first binding error nothing more is stored, while the rest of
// the text is still read for its syntax.
TEST(JsonReader, StoresNothingAfterTheFirstBindingError) {
  Probe p;
  ReadResult result = readProbe(R"({"tags":["a",1,"b","c"],"name":"after"})", p);
  EXPECT_EQ(result.outcome, ReadResult::Outcome::mismatch);
  EXPECT_EQ(result.message, "cannot read the number 1 into a field of type string");
  EXPECT_EQ(p.tags.size(), 2u);  // "a" and the element the number was meant for
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(readProbe(R"({"tags":["a",1,"b","c"],"name":"after",})", p).outcome, ReadResult::Outcome::syntaxError);
}

// A text given in pieces, down to one byte each, reads as it does whole:
// keys, strings (escapes and invalid UTF-8 included) and numbers split
// anywhere, the same outcome and message, and the value ending at the same
// byte (only how much white space after it was taken may differ), with
// nothing read after it.
TEST(JsonReader, ReadsATextInPiecesAsInOnePiece) {
  const std::string texts[] = {
      R"({"na\u006De":"Север \"x\"","count":-12345,"ratio":1.5e3,"tags":["a","b\u00e9"],"point":{"x":0.5}} )",
      "{\"name\":\"a\xFF\xD0\xE2\x82\",\"note\":\"\xE2\x82\xAC\"}",
      R"({"name":"a"}  {"name":"b"})",
      R"({"count":1.0})",
      R"({"name":"x",})",
      R"({"name":)",
      "",
      R"({"name":"\ud800x\udc00\ud83d\ude00\\ud800\ud800\ud800\udc00","note":"\ud800"})",
      R"({"name":"\ud800"}  {"name":"b"})",
      R"({"name":"\ud800\ud800",})",
      R"({"name":"\ud800\u00)",
  };
  for (const std::string& text : texts) {
    Probe whole;
    ReadResult expected = readProbe(text, whole);
    for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
      Probe probe;
      json::ValueReader reader(probe);
      std::size_t taken = 0;
      for (std::size_t at = 0; at < text.size(); at += size) {
        taken += reader.write(std::string_view(text).substr(at, size));
      }
      ReadResult result = reader.finish();
      EXPECT_EQ(result.outcome, expected.outcome) << text << " in pieces of " << size;
      EXPECT_EQ(result.message, expected.message) << text << " in pieces of " << size;
      auto rest = [&](std::size_t consumed) {
        return text.substr(std::min(text.find_first_not_of(" ", consumed), text.size()));
      };
      EXPECT_EQ(rest(result.consumed), rest(expected.consumed)) << text << " in pieces of " << size;
      EXPECT_EQ(taken, result.ok() ? result.consumed : text.size()) << text << " in pieces of " << size;
      EXPECT_EQ(json::toJson(probe), json::toJson(whole)) << text << " in pieces of " << size;
    }
  }
}

// The room set aside for a large list changes nothing that is read, whether
// the estimate was too small (the list grows past it), right or too large,
// and a repeated member still replaces the list.
TEST(JsonReader, LargeListEstimateDoesNotChangeWhatIsRead) {
  const std::string text = R"({"tags":["x"],"tags":["a","b","c","d","e"],"name":"n"})";
  for (std::size_t estimate : {0, 1, 2, 5, 1000}) {
    Probe p;
    json::ReadOptions options;
    options.largeList = &p.tags;
    options.largeListElements = estimate;
    ASSERT_TRUE(json::readFirstValue(text, p, options).ok()) << estimate;
    EXPECT_EQ(p.tags, (List<std::string>{"a", "b", "c", "d", "e"})) << estimate;
    EXPECT_EQ(p.name, "n");
  }
}

// A reader that stops at the first failure knows it as soon as the byte
// that decides it was given, and finishes there with the first failure in
// the text: a value that does not fit comes before a later syntax error.
TEST(JsonReader, StopsAtTheFirstFailureWhenAsked) {
  struct Case {
    std::string_view text;
    std::size_t decidedAt;  // bytes after which the outcome is a failure; 0: never
    ReadResult::Outcome outcome;
    std::string_view message;
  };
  using O = ReadResult::Outcome;
  const Case cases[] = {
      {std::string_view("\0\0\0", 3), 1, O::syntaxError, "invalid JSON at byte 0: syntax error"},
      {R"({"name":"x",})", 13, O::syntaxError, "invalid JSON at byte 12: syntax error"},
      {R"({"count":"1","name":"a"})", 12, O::mismatch, "cannot read a string into a field of type integer"},
      {R"({"tags":["a",1,"b"]})", 15, O::mismatch, "cannot read the number 1 into a field of type string"},
      {R"({"count":"1",!})", 12, O::mismatch, "cannot read a string into a field of type integer"},
      {R"({"name":"a"})", 0, O::ok, ""},
      {R"({"name":)", 0, O::incomplete, "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    json::ReadOptions options;
    options.stopAtFirstFailure = true;
    Probe probe;
    json::ValueReader reader(probe, options);
    std::size_t given = 0;
    while (given < c.text.size() && !reader.failed()) reader.write(c.text.substr(given++, 1));
    EXPECT_EQ(reader.failed() ? given : 0, c.decidedAt) << c.text;
    ReadResult result = reader.finish();
    EXPECT_EQ(result.outcome, c.outcome) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
    // Whole, the same.
    Probe whole;
    result = json::readFirstValue(c.text, whole, options);
    EXPECT_EQ(result.outcome, c.outcome) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
  }
}

struct Link {
  std::string url;
  std::string error;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("url", &Link::url), json::field("error", &Link::error)};
  }
};

struct Links {
  List<Link> plain;
  json::PackedList<Link> packed;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("plain", &Links::plain), json::field("packed", &Links::packed)};
  }
};

// A packed list reads and writes exactly as a list of the same records:
// nulls, empty records, members in any letter case or unknown, a key given
// twice, whole texts or pieces.
TEST(JsonPackedList, ReadsAndWritesAsAList) {
  const std::string_view arrays[] = {
      "null",
      "[]",
      "[{}]",
      R"([{"url":"https://x","error":"timeout"},{},null,{"URL":"u","other":[1],"Error":"e\u00e9"}])",
      R"([{"url":"a","url":"b"},{"error":""}])",
      R"([{"url":"\ud800"},{"error":"\u0000"}])",
  };
  for (const std::string_view array : arrays) {
    const std::string text = "{\"plain\":" + std::string(array) + ",\"packed\":" + std::string(array) + "}";
    Links links;
    ASSERT_TRUE(json::readFirstValue(text, links, {json::UnknownMembers::ignore}).ok()) << array;
    EXPECT_EQ(links.packed.isNull(), links.plain.isNull()) << array;
    ASSERT_EQ(links.packed.size(), links.plain.size()) << array;
    for (std::size_t i = 0; i < links.plain.size(); ++i) {
      EXPECT_EQ(links.packed[i].url, links.plain[i].url) << array;
      EXPECT_EQ(links.packed[i].error, links.plain[i].error) << array;
    }
    // {"plain":X,"packed":Y} with X and Y the same text
    const std::string written = json::toJson(links);
    const std::size_t split = written.find(",\"packed\":");
    EXPECT_EQ(written.substr(split + 10), written.substr(9, split - 9) + "}") << array;
  }

  Links twice;
  ASSERT_TRUE(json::readFirstValue(R"({"packed":[{"url":"first"}],"packed":[{},{}]})", twice).ok());
  EXPECT_EQ(twice.packed.size(), 2u);
  ASSERT_TRUE(json::readFirstValue(R"({"packed":[{"url":"first"}],"packed":null})", twice).ok());
  EXPECT_TRUE(twice.packed.isNull());
  EXPECT_EQ(json::readFirstValue(R"({"packed":[1]})", twice).outcome, ReadResult::Outcome::mismatch);
}

// Copies share the text until one changes; a change leaves the others as
// they were.
TEST(JsonPackedList, CopiesStayApart) {
  auto list = json::PackedList<Link>::emptyList();
  list.push_back({"a", "b"});
  const json::PackedList<Link> copy = list;
  list.push_back({"c", ""});
  list.clear();
  list.push_back({"", "d"});
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].url, "a");
  EXPECT_EQ(copy[0].error, "b");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].error, "d");
  EXPECT_EQ(json::toJson(copy), R"([{"url":"a","error":"b"}])");
}

TEST(JsonRoundTrip, StateReadsBackEqual) {
  State state;
  state.version = 1;
  state.mode = "demo";
  state.sites = {Site{"site-north", "Север · Бизнес-центр", "Владивосток · демо", 4}};
  Camera camera{.id = "c1", .siteId = "site-north"};
  camera.recordingSettings = defaultRecordingSettings();
  camera.recordingSettings->zones.push_back(MotionZone{"z", "<Зона>", "include", {{0.1, 0.2}, {0.3, 1e-7}}});
  state.cameras = {camera};
  state.events = List<Event>::emptyList();
  Scenario scenario;
  scenario.conditions.schedule.days = {0, 6};
  state.scenarios = {scenario};

  for (const std::string& text : {json::toJson(state), json::toIndentedJson(state)}) {
    State back;
    auto result = json::readFirstValue(text, back, {json::UnknownMembers::ignore});
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(back, state);
    EXPECT_TRUE(back.people.isNull());
    EXPECT_FALSE(back.events.isNull());
  }
}

// Writing through TextReuse gives exactly the text of a fresh write, whether
// a long list grew in place, had an element changed, or was replaced.
TEST(JsonWriter, ReusedTextEqualsAFreshWrite) {
  State state;
  state.version = 1;
  for (std::size_t i = 0; i < 2 * json::TextReuse::kMinElements; ++i) {
    state.audit.push_back(AuditEntry{.id = "audit-" + std::to_string(i), .action = "event.review"});
    state.people.push_back(Person{.id = "person-" + std::to_string(i), .name = "Имя <" + std::to_string(i) + ">"});
  }
  json::TextReuse reuse;
  auto check = [&](const State& written, const char* step) {
    std::string reused;
    json::appendIndentedJson(reused, written, reuse);
    EXPECT_EQ(reused, json::toIndentedJson(written)) << step;
  };
  check(state, "first write");

  State grown = state;
  grown.audit.push_back(AuditEntry{.id = "audit-new", .after = "confirmed"});
  check(grown, "an appended entry");

  State changed = grown;
  changed.people[3].name = "Другое имя";
  changed.audit.push_back(AuditEntry{.id = "audit-newer"});
  check(changed, "a changed element");
  check(state, "the older state again");

  State shortened = changed;
  shortened.audit.erase(shortened.audit.begin(), shortened.audit.begin() + 10);
  check(shortened, "a shortened list");

  // Lists copied for a change take the text of their equal elements from
  // the list written last under the same key, position for position.
  State firstChanged = shortened;
  firstChanged.people[0].name = "Первое <имя>";
  check(firstChanged, "the first element changed");
  State lastChanged = firstChanged;
  lastChanged.people[lastChanged.people.size() - 1].role = "guard";
  lastChanged.audit[5].after = "dismissed";
  check(lastChanged, "elements of two lists changed");
  State removed = lastChanged;
  removed.people.erase(removed.people.begin() + 7);
  check(removed, "an element removed from the middle");
  State swapped = removed;
  std::swap(swapped.people[1], swapped.people[2]);
  swapped.people.push_back(Person{.id = "person-new"});
  check(swapped, "two elements swapped and one added");
}

// sameText says whether two values are written as the same text, where
// operator== takes -0 for 0, and left-out members for their values.
TEST(JsonWriter, SameTextIsTheSameWrittenText) {
  auto event = [](std::optional<double> confidence, std::string personId = "") {
    return Event{.id = "e", .personId = std::move(personId), .confidence = confidence};
  };
  struct Case {
    const char* what;
    Event a, b;
  };
  const Case cases[] = {
      {"equal", event(0.5), event(0.5)},
      {"0 and -0", event(0.0), event(-0.0)},
      {"absent and 0", event(std::nullopt), event(0.0)},
      {"0.1 + 0.2 and 0.3", event(0.1 + 0.2), event(0.3)},
      {"another text", event(1.0, "p1"), event(1.0, "p2")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::sameText(c.a, c.b), json::toJson(c.a) == json::toJson(c.b)) << c.what;
    EXPECT_TRUE(json::sameText(c.a, Event(c.a))) << c.what;
  }
  const List<MotionPoint> zero{{0, 0}}, negativeZero{{-0.0, 0}};
  EXPECT_TRUE(zero == negativeZero);
  EXPECT_FALSE(json::sameText(zero, negativeZero));
  EXPECT_FALSE(json::sameText(List<MotionPoint>(), List<MotionPoint>::emptyList()));
  // A member left out when empty is the same whichever empty value it holds.
  struct Omitted {
    double value = 0;
    static constexpr auto jsonFields() { return std::tuple{json::omitEmpty("value", &Omitted::value)}; }
  };
  EXPECT_TRUE(json::sameText(Omitted{0.0}, Omitted{-0.0}));
  EXPECT_EQ(json::toJson(Omitted{0.0}), json::toJson(Omitted{-0.0}));
}

// Property: through TextReuse, every write of a state is byte for byte a
// fresh write, over random states and random edits (text_reuse_edits.h:
// changed, removed, swapped, inserted and appended elements, equal copies,
// both zeros, lists about TextReuse::kMinElements long). The fuzz target
// text_reuse runs the same edits from its inputs.
TEST(JsonWriter, ReusedTextEqualsAFreshWriteAfterRandomEdits) {
  constexpr int kScripts = 24;
  constexpr std::size_t kScriptBytes = 400;  // some 80 writes each
  std::mt19937 random(20261217);
  for (int run = 0; run < kScripts; ++run) {
    std::string script(kScriptBytes, '\0');
    for (char& byte : script) byte = static_cast<char>(random());
    ASSERT_EQ(fuzz::textReuseMismatch(script), "") << "script " << run;
  }
}

}  // namespace
}  // namespace lumakor
