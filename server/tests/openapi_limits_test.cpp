// The limits in model/limits.h against the keywords of docs/openapi.yaml, from
// which the console takes its copy, and against the refusals that spell them
// out: a limit changed in one place only fails here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/scenario_routes.h"
#include "demo_app.h"
#include "model/limits.h"
#include "model/state.h"
#include "motion/recording_settings.h"
#include "scenario/test_events.h"
#include "scenario/validation.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

// Scalars maps the path of each scalar of a YAML document, its keys joined
// with "/" ("components/schemas/A/properties/b/maxLength"), to its text.
using Scalars = std::map<std::string, std::string>;

// scalarsOf reads the block-style YAML the API description is written in:
// mappings by indentation, `- ` list entries (named "-" in the path), block
// texts (`|`, `>`) skipped, quotes around keys and values removed. Flow
// collections (`[a, b]`) stay one scalar.
Scalars scalarsOf(std::istream& document) {
  Scalars scalars;
  // A stack of the mapping entries still open, outermost first. An entry closes once a line starts
  // at its indentation or to the left of it, so the stack spells the path of the next key.
  std::vector<std::pair<std::size_t, std::string>> open;  // indentation, key
  // This holds std::string::npos outside a block text, and the indentation of the key that opened
  // it inside one.
  std::size_t blockText = std::string::npos;              // inside a block text: skip lines indented deeper than this
  // One pair of quotes is stripped only when both ends hold the same quote character. 'b' becomes
  // b, while ['', 'yes'] keeps its text because it starts with a bracket.
  auto unquoted = [](std::string_view s) {
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
      s = s.substr(1, s.size() - 2);
    return std::string(s);
  };
  for (std::string line; std::getline(document, line);) {
    // A trailing carriage return is dropped, so a file with CRLF endings yields the same keys and
    // values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t indent = line.find_first_not_of(' ');
    // Blank and comment lines are skipped before the block-text check, so they neither end a block
    // text nor close any open key.
    if (indent == std::string::npos || line[indent] == '#') continue;
    // With "description: |" at indentation 6, the line "maxLength: 1" at 8 is text and is skipped.
    // The next line at 6 or less ends the block on the following line.
    if (blockText != std::string::npos && indent > blockText) continue;
    blockText = std::string::npos;
    std::string_view rest = std::string_view(line).substr(indent);
    while (!open.empty() && open.back().first >= indent) open.pop_back();
    // Closing happens before a list marker is read, so a second `- ` at the same indentation
    // closes the earlier entry's "-" and its keys. For "  - url: x", a "-" opens at 2 and the rest
    // is read as a key at 4. The next "    description:" then closes url (4 >= 4) but keeps "-",
    // giving servers/-/description. Entries of one list share the name "-", so a later entry's
    // scalar overwrites an earlier one on the same path.
    if (rest.starts_with("- ")) {
      open.emplace_back(indent, "-");
      indent += 2;
      rest.remove_prefix(2);
    }
    // The key ends at the first colon followed by a space, so a colon with no space after it, as
    // in a port number in a value, stays in the value. A line ending in a colon opens a mapping
    // with no value.
    std::size_t colon = rest.find(": ");
    if (colon == std::string_view::npos && rest.ends_with(':')) colon = rest.size() - 1;
    // A line with no key, such as a plain `- item` list scalar, records nothing.
    if (colon == std::string_view::npos) continue;
    std::string key = unquoted(rest.substr(0, colon));
    // When the colon ends the line, colon + 1 equals the size, and the value is empty.
    std::string_view value = colon + 1 < rest.size() ? rest.substr(colon + 2) : std::string_view();
    std::string path;
    for (const auto& [at, name] : open) path += name + "/";
    path += key;
    // The block's key indentation is taken after any list marker. Lines of the text must therefore
    // be deeper than the key, not merely deeper than the dash.
    if (value.starts_with('|') || value.starts_with('>')) {
      blockText = indent;
    } else if (!value.empty()) {
      // A key with an empty value is only a parent. It records no scalar but still opens for the
      // keys beneath it.
      scalars[path] = unquoted(value);
    }
    open.emplace_back(indent, std::move(key));
  }
  return scalars;
}

// The block-text line and the key-only parents yield no entries. The quotes around 'b' are
// dropped, and the flow list stays whole with its inner quotes.
TEST(OpenApiScalars, FollowsIndentationListsAndBlockTexts) {
  std::istringstream document(
      "components:\n"
      "  schemas:\n"
      "    A:\n"
      "      description: |\n"
      "        maxLength: 1 is text, not a keyword\n"
      "      properties:\n"
      "        'b':\n"
      "          maxLength: 80\n"
      "        c:\n"
      "          items:\n"
      "            maximum: 6\n"
      "    D:\n"
      "      enum: ['', 'yes']\n"
      "servers:\n"
      "  - url: http://127.0.0.1:8090\n"
      "    description: loopback\n");
  // std::map orders entries by path, so servers/-/description comes before servers/-/url whatever
  // their order in the document.
  EXPECT_THAT(scalarsOf(document),
              ::testing::ElementsAre(::testing::Pair("components/schemas/A/properties/b/maxLength", "80"),
                                     ::testing::Pair("components/schemas/A/properties/c/items/maximum", "6"),
                                     ::testing::Pair("components/schemas/D/enum", "['', 'yes']"),
                                     ::testing::Pair("servers/-/description", "loopback"),
                                     ::testing::Pair("servers/-/url", "http://127.0.0.1:8090")));
}

// Where a limit stands in the description: "Schema/property/.../items" under
// components/schemas, or "parameter:Name" for a parameter's value.
std::string schemaPath(std::string_view where) {
  // 10 is the length of the prefix. parameter:CatalogQ becomes
  // components/parameters/CatalogQ/schema, where a parameter's keywords sit.
  if (where.starts_with("parameter:")) return "components/parameters/" + std::string(where.substr(10)) + "/schema";
  std::size_t slash = where.find('/');
  // The first segment names the schema. Each later segment is a property, except items, which
  // steps into an array's element schema. ScenarioConditions/plateNumbers/items traces to
  // components/schemas/ScenarioConditions/properties/plateNumbers/items.
  std::string path = "components/schemas/" + std::string(where.substr(0, slash));
  while (slash != std::string_view::npos) {
    where.remove_prefix(slash + 1);
    slash = where.find('/');
    std::string_view part = where.substr(0, slash);
    path += part == "items" ? "/items" : "/properties/" + std::string(part);
  }
  return path;
}

// A limit as the description should state it: the keyword pair of its kind
// (minLength/maxLength, minimum/maximum, minItems/maxItems, or the extensions
// x-minimumYear/x-maximumYear for the years of a date-time) with the bounds.
// A lower length or count bound of 0 is the keyword's default and may be left out.
enum class Kind { length, value, count, years };

// The bounds are doubles, so integer, size and fractional limits all compare in one type with the
// number that strtod reads from the description.
struct Limit {
  std::string where;
  Kind kind;
  double low;
  double high;
};

Limit length(std::string where, limits::Length l) {
  return {std::move(where), Kind::length, static_cast<double>(l.low), static_cast<double>(l.high)};
}
template <class T>
Limit value(std::string where, limits::Range<T> r) {
  return {std::move(where), Kind::value, static_cast<double>(r.low), static_cast<double>(r.high)};
}
Limit count(std::string where, limits::Range<std::size_t> r) {
  return {std::move(where), Kind::count, static_cast<double>(r.low), static_cast<double>(r.high)};
}
Limit years(std::string where, limits::Range<std::int64_t> r) {
  return {std::move(where), Kind::years, static_cast<double>(r.low), static_cast<double>(r.high)};
}
// A limit with only an upper bound. The table uses it with the length and count kinds only, whose
// lower keyword may then be absent.
Limit atMost(std::string where, Kind kind, std::size_t high) {
  return {std::move(where), kind, 0, static_cast<double>(high)};
}

TEST(OpenApiLimits, TheDescriptionStatesEveryServerLimit) {
  using namespace limits;
  // Each entry pairs the place where the description states a limit with the constant the server
  // enforces. RecordingSettings/version states its single accepted version as a range whose
  // minimum equals its maximum. ScenarioAction/id and ScenarioEvent/id take the full kScenarioId
  // range, unlike Scenario/id.
  const std::vector<Limit> table = {
      length("PersonRequest/name", kPersonName),
      length("PersonRequest/role", kPersonRole),
      length("PersonRequest/department", kPersonDepartment),
      length("CameraRequest/name", kCameraName),
      length("CameraRequest/zone", kCameraZone),
      length("CameraRequest/resolution", kCameraResolution),

      value("RecordingSettings/version", Range<std::int64_t>{kSettingsVersion, kSettingsVersion}),
      value("RecordingSettings/sensitivity", kSensitivity),
      value("RecordingSettings/minMotionPercent", kMinMotionPercent),
      value("RecordingSettings/confirmationMs", kConfirmationMs),
      value("RecordingSettings/preRollSeconds", kPreRollSeconds),
      value("RecordingSettings/postRollSeconds", kPostRollSeconds),
      value("RecordingSettings/objectConfidence", kObjectConfidence),
      atMost("RecordingSettings/zones", Kind::count, kMaxZones),
      length("MotionZone/id", kZoneId),
      length("MotionZone/name", kZoneName),
      count("MotionZone/points", kZoneVertices),
      value("MotionPoint/x", kCoordinate),
      value("MotionPoint/y", kCoordinate),
      value("MotionSample/confidence", kSampleConfidence),
      value("MotionSample/motionPercent", kSampleMotionPercent),
      value("MotionSample/durationMs", kSampleDurationMs),

      // A scenario to be created has an empty id.
      atMost("Scenario/id", Kind::length, kScenarioId.high),
      value("Scenario/revision", kScenarioRevision),
      length("Scenario/name", kScenarioName),
      length("Scenario/description", kScenarioDescription),
      length("Scenario/zone", kScenarioZone),
      length("Scenario/objectId", kScenarioObjectId),
      count("Scenario/actions", kActions),
      value("Scenario/cooldownSeconds", kCooldownSeconds),
      count("ScenarioTrigger/eventTypes", kTriggerEvents),
      value("ScenarioTrigger/withinSeconds", kWithinSeconds),
      value("ScenarioConditions/minConfidence", kMinConfidence),
      value("ScenarioConditions/minDurationSeconds", kMinDurationSeconds),
      atMost("ScenarioConditions/plateNumbers", Kind::count, kMaxPlates),
      length("ScenarioConditions/plateNumbers/items", kPlate),
      atMost("ScenarioSchedule/days", Kind::count, kMaxScheduleDays),
      value("ScenarioSchedule/days/items", kWeekday),
      length("ScenarioSchedule/timezone", kTimezone),
      length("ScenarioAction/id", kScenarioId),

      count("ScenarioSimulationRequest/events", kTestEvents),
      length("ScenarioEvent/id", kScenarioId),
      length("ScenarioEvent/zone", kEventZone),
      length("ScenarioEvent/objectId", kEventObjectId),
      length("ScenarioEvent/trackId", kEventTrackId),
      length("ScenarioEvent/plate", kEventPlate),
      value("ScenarioEvent/confidence", kEventConfidence),
      value("ScenarioEvent/durationSeconds", kEventDurationSeconds),
      years("ScenarioEvent/occurredAt", kEventYears),

      atMost("parameter:CatalogQ", Kind::length, kCatalogQueryBytes),
      atMost("parameter:CatalogBrand", Kind::length, kCatalogBrandBytes),
      atMost("parameter:CatalogDeviceType", Kind::length, kCatalogDeviceTypeBytes),
      atMost("parameter:CatalogCodec", Kind::length, kCatalogCodecBytes),
      value("parameter:CatalogOffset", kCatalogOffset),
      value("parameter:CatalogLimit", kCatalogLimit),

      atMost("Bootstrap/people", Kind::count, kMaxPeople),
      atMost("Bootstrap/cameras", Kind::count, kMaxCameras),
      atMost("ScenarioList/scenarios", Kind::count, kMaxScenarios),
      atMost("ScenarioList/archivedScenarios", Kind::count, kMaxArchivedScenarios),
      atMost("ScenarioList/runs", Kind::count, kMaxScenarioRuns),
  };

  // LUMAKOR_SOURCE_DIR joins the path as an adjacent string literal, so the macro has to expand to
  // a literal. The description is read from the docs folder one level above it.
  std::ifstream document(LUMAKOR_SOURCE_DIR "/../docs/openapi.yaml");
  ASSERT_TRUE(document) << "docs/openapi.yaml is missing";
  const Scalars scalars = scalarsOf(document);
  // The keyword's number, or nothing when the description leaves it out.
  auto stated = [&](const std::string& path) -> std::optional<double> {
    auto found = scalars.find(path);
    if (found == scalars.end()) return std::nullopt;
    // The whole text must be a number. For 80 this returns 80. For an empty text, end stays at the
    // start, and for 80x, end stops at x. Both of those give nothing, just as an absent keyword
    // does.
    char* end = nullptr;
    double number = std::strtod(found->second.c_str(), &end);
    if (end == found->second.c_str() || *end != '\0') return std::nullopt;
    return number;
  };
  for (const Limit& limit : table) {
    const std::string path = schemaPath(limit.where);
    // The kind picks the keyword pair. Any kind other than length, value or count is years.
    const auto [lowKeyword, highKeyword] = limit.kind == Kind::length  ? std::pair("minLength", "maxLength")
                                           : limit.kind == Kind::value ? std::pair("minimum", "maximum")
                                           : limit.kind == Kind::count ? std::pair("minItems", "maxItems")
                                                                       : std::pair("x-minimumYear", "x-maximumYear");
    const std::optional<double> low = stated(path + "/" + lowKeyword);
    const std::optional<double> high = stated(path + "/" + highKeyword);
    // Only a zero lower bound of a length or count may be missing. For a value or years range, or
    // a nonzero low such as a minimum name length, the description must state the keyword.
    const bool lowMayBeLeftOut = (limit.kind == Kind::length || limit.kind == Kind::count) && limit.low == 0;
    // An absent or non-numeric keyword reads as -1, or as 0 where it may be left out. The message
    // names the full keyword path, so a mismatch shows which schema and keyword differ.
    EXPECT_EQ(low.value_or(lowMayBeLeftOut ? 0 : -1), limit.low) << path << " " << lowKeyword;
    EXPECT_EQ(high.value_or(-1), limit.high) << path << " " << highKeyword;
  }
  // The catalog limit's default is checked too, at
  // components/parameters/CatalogLimit/schema/default.
  EXPECT_EQ(stated(schemaPath("parameter:CatalogLimit") + "/default"), kCatalogDefaultLimit);
}

// span writes a range as the refusals do: "2–100", "0–1".
template <class T>
std::string span(limits::Range<T> range) {
  std::ostringstream out;
  // Bounds print with the stream's default formatting and an en dash between them, so a range of 0
  // to 1 gives 0–1.
  out << range.low << "–" << range.high;
  return out.str();
}

// An accepted status maps to (accepted). A case whose value failed to provoke a refusal then fails
// showing that marker instead of an empty text.
std::string messageOf(const Status& status) { return status.ok() ? "(accepted)" : status.error().message(); }

std::string messageOf(const http::Response& response) {
  http::ErrorEnvelope envelope;
  // A body that is not an error envelope yields a marker text, so a handler that answered with
  // something else fails the comparison visibly.
  if (!json::readFirstValue(response.body, envelope).ok()) return "(no error envelope)";
  return envelope.error.message;
}

// The refusals whose text names a limit, each provoked by one value past it;
// the console matches some of them by their text, built from its generated
// limits.
TEST(LimitRefusals, NameTheCurrentLimits) {
  using namespace limits;
  // The scenario text refusal prints one number for both zone and object. This stops the build if
  // their upper bounds ever differ.
  static_assert(kScenarioZone.high == kScenarioObjectId.high, "one number in the refusal covers both");
  // Each scenario case starts from the sample, applies one change and validates against the sample
  // cameras, so only that change can cause the refusal.
  auto scenario = [](auto change) {
    Scenario s = samples::scenario();
    change(s);
    return messageOf(validateScenario(s, samples::cameras()));
  };
  // Every zone gets the same points, an id z0, z1 and so on, and the name A, which the vertex
  // refusal quotes as «A».
  auto settings = [](std::size_t zoneCount, std::vector<MotionPoint> points) {
    RecordingSettings s = defaultRecordingSettings();
    std::vector<MotionZone> zones;
    for (std::size_t i = 0; i < zoneCount; ++i) {
      zones.push_back(
          {.id = "z" + std::to_string(i), .name = "A", .kind = "include", .points = List<MotionPoint>(points)});
    }
    s.zones = List<MotionZone>(std::move(zones));
    return messageOf(validateRecordingSettings(s));
  };
  // Three points, the shape used where only the zone count is past its limit.
  const std::vector<MotionPoint> triangle = {{0, 0}, {1, 0}, {0, 1}};
  testing::DemoApp demo;
  // One active scenario beside a full archive.
  auto archiveFull = [] {
    State full = samples::state();
    // i runs from 0 to kMaxArchivedScenarios inclusive. s-0 goes to the active list, and exactly
    // kMaxArchivedScenarios others fill the archive. With a limit of 3, s-1 to s-3 are archived,
    // and archiving s-0 at revision 1 would make 4.
    for (std::size_t i = 0; i <= kMaxArchivedScenarios; ++i) {
      Scenario s = samples::scenario();
      s.id = "s-" + std::to_string(i);
      s.revision = 1;
      (i == 0 ? full.scenarios : full.archivedScenarios).push_back(s);
    }
    samples::StoredState stored(full);
    return messageOf(stored.repo().archiveScenario("s-0", 1));
  };
  // Each given text is computed when the array is built, before any comparison runs.
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {messageOf(scenarioError(Error::scenarioLimit())),
       "В демонстрации допускается не более " + std::to_string(kMaxScenarios) + " сценариев, включая архив."},
      {archiveFull(), "Архив содержит " + std::to_string(kMaxArchivedScenarios) +
                          " сценариев; восстановите нужный сценарий перед добавлением в архив."},
      {scenario([](Scenario& s) { s.name = "x"; }),
       "Название: " + span(kScenarioName) + " символов, описание: до " + std::to_string(kScenarioDescription.high) +
           ", зона и объект: до " + std::to_string(kScenarioZone.high) + "; управляющие символы запрещены."},
      {scenario([](Scenario& s) { s.trigger.eventTypes = {}; }),
       "Выберите " + span(kTriggerEvents) + " событий и окно " + span(kWithinSeconds) + " секунд."},
      {scenario([](Scenario& s) { s.cooldownSeconds = kCooldownSeconds.high + 1; }),
       "Порог: " + span(kMinConfidence) + ", длительность: " + span(kMinDurationSeconds) +
           " секунд, пауза повторов: " + span(kCooldownSeconds) + " секунд."},
      {scenario([](Scenario& s) {
         // kMaxPlates + 1 equal plates, one over the count limit.
         s.conditions.plateNumbers = List<std::string>(std::vector<std::string>(kMaxPlates + 1, "A1"));
       }),
       "Допускается не более " + std::to_string(kMaxPlates) + " автомобильных номеров."},
      {scenario([](Scenario& s) { s.conditions.plateNumbers = {std::string(kPlate.high + 1, '7')}; }),
       "Автомобильный номер должен содержать " + span(kPlate) + " символов после нормализации."},
      {scenario([](Scenario& s) { s.conditions.schedule.days = {kWeekday.high + 1}; }),
       "Дни расписания: уникальные числа " + span(kWeekday) + "."},
      {scenario([](Scenario& s) { s.actions = {}; }), "Добавьте " + span(kActions) + " действий."},
      {messageOf(validateScenarioEvents({}, samples::cameras())),
       "Для проверки требуется " + span(kTestEvents) + " тестовых события."},
      {messageOf(validateScenarioEvents(
           {samples::event("e1", std::to_string(kEventYears.high + 1) + "-01-01T00:00:00Z")}, samples::cameras())),
       "Время события должно быть RFC3339 с часовым поясом, " + span(kEventYears) + " год."},
      {settings(kMaxZones + 1, triangle), "Допускается не более " + std::to_string(kMaxZones) + " зон"},
      {settings(1, {{0, 0}, {1, 0}}), "Зона «A»: требуется от " + std::to_string(kZoneVertices.low) + " до " +
                                          std::to_string(kZoneVertices.high) + " вершин"},
      {settings(1, {{0, 0}, {kCoordinate.high + 1, 0}, {0, 1}}),
       "Координаты зон должны быть в диапазоне " + span(kCoordinate)},
      {messageOf(demo.app->createPerson(
           testing::postJson("/api/v1/people", R"({"name":"x","role":"","department":"d"})"), *demo.repo)),
       "Name (" + span(kPersonName) + ") and department (" + span(kPersonDepartment) + ") are required; role max " +
           std::to_string(kPersonRole.high) + " characters"},
      {messageOf(demo.app->createCamera(
           testing::postJson("/api/v1/cameras", R"({"name":"x","siteId":"site-office","zone":"z","resolution":""})"),
           *demo.repo)),
       "Name (" + span(kCameraName) + ") and zone (" + span(kCameraZone) + ") are required; resolution max " +
           std::to_string(kCameraResolution.high) + " characters"},
  };
  // Each refusal is compared as a whole text. Because the expected text is built from the
  // constants, a changed limit fails here until the server's message follows it.
  for (const auto& c : cases) EXPECT_EQ(c.given, c.expected);
}

}  // namespace
}  // namespace lumakor
