// The reading rules that request bodies, the state file and the catalog
// share because they share one reader: each case goes through the entry
// point that serves it, the way the server reads it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalog/catalog.h"
#include "demo_app.h"
#include "http/respond.h"
#include "json/reader.h"
#include "model/state.h"
#include "repository/repository.h"

namespace lumakor {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Each reader returns what it read of one field, or the refusal.
std::string personNameFromBody(const std::string& body) {
  // A fresh demo app for each call keeps the people created in one case out of the next.
  testing::DemoApp demo;
  http::Response answer = demo.app->createPerson(testing::postJson("/api/v1/people", body), *demo.repo);
  // A refusal becomes the result string, so an expected value can spell out the status and body.
  if (answer.status != 201) return "refused " + std::to_string(answer.status) + ": " + answer.body;
  Person person;
  // The reply holds more members than Person, so unknown members are ignored when it is read back.
  EXPECT_TRUE(json::readFirstValue(answer.body, person, {json::UnknownMembers::ignore}).ok()) << answer.body;
  return person.name;
}

// The members are wrapped in braces and decoded by http::decode the way the route reads a body.
// Only the trigger is returned.
std::string scenarioBody(const std::string& members) {
  http::Request request = testing::postJson("/api/v1/scenarios", "{" + members + "}");
  Scenario scenario;
  if (auto refusal = http::decode(request, scenario)) return "refused: " + refusal->body;
  return json::toJson(scenario.trigger);
}

std::string stateFile(const std::string& members, const std::function<std::string(const State&)>& field) {
  // A minimal header, version 1 in demo mode, is put before the members, so each case supplies
  // only the part under test.
  Result<State> state = parseState(R"({"version":1,"mode":"demo",)" + members + "}");
  if (!state.ok()) return "refused: " + state.error().message();
  return field(state.value());
}

// The extra members are appended after lifecycle inside the one model, so any key they repeat
// comes after the fixture's own value.
std::string catalogModel(const std::string& extra, const std::function<std::string(const CameraReference&)>& field) {
  auto catalog = readCameraCatalog(
      R"({"schemaVersion":1,"source":{"name":"Fixture"},"models":[{"id":"r1","brand":"Corvex","model":"CX Pro",)"
      R"("sourceUrl":"https://www.luxriot.com/device/corvex-cx-pro","checkedAt":"2026-10-16",)"
      R"("lifecycle":"unknown")" +
      extra + "}]}");
  if (!catalog.ok()) return "refused: " + catalog.error().message();
  return field(catalog.value()->models[0]);
}

// "no person" tells an empty people list apart from a person with an empty name.
std::string personName(const State& s) { return s.people.empty() ? "no person" : s.people[0].name; }
std::string firstZones(const State& s) {
  if (s.cameras.empty() || !s.cameras[0].recordingSettings) return "no settings";
  return s.cameras[0].recordingSettings->mode + " " + json::toJson(s.cameras[0].recordingSettings->zones);
}

struct Case {
  const char* what;
  std::function<std::string()> read;
  std::string expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
}

// A \u escape of a UTF-16 surrogate that is not half of a pair reads as
// U+FFFD, as invalid UTF-8 does; a proper pair stays one code point.
TEST(OneReader, ReadsLoneSurrogateEscapesAsReplacementCharacters) {
  // The catalog model case relies on the repeated model key: the last value wins, and its lone
  // high surrogate becomes r. A key spelled with a surrogate is not "model", so the fixture's
  // model stays.
  const std::string r = kReplacement;
  check({
      {"body, high surrogate inside a name",
       [] { return personNameFromBody(R"({"name":"Ab\ud800c","department":"D"})"); }, "Ab" + r + "c"},
      {"body, low surrogate first", [] { return personNameFromBody(R"({"name":"\udc00xy","department":"D"})"); },
       r + "xy"},
      {"body, a pair cut before its end", [] { return personNameFromBody(R"({"name":"Ok \ud83d","department":"D"})"); },
       "Ok " + r},
      {"body, a proper pair", [] { return personNameFromBody(R"({"name":"Ok \ud83D\uDE00","department":"D"})"); },
       "Ok \xF0\x9F\x98\x80"},
      {"state file, low surrogate", [] { return stateFile(R"("people":[{"id":"p1","name":"\udc00x"}])", personName); },
       r + "x"},
      {"state file, two highs then a low",
       [] { return stateFile(R"("people":[{"id":"p1","name":"\ud83d\ud83d\ude00"}])", personName); },
       r + "\xF0\x9F\x98\x80"},
      {"catalog, model name",
       [] { return catalogModel(R"(,"model":"CX \ud800\u0041")", [](const CameraReference& m) { return m.model; }); },
       "CX " + r + "A"},
      {"catalog, key with a surrogate is another key",
       [] { return catalogModel(R"(,"mod\udfffel":"x")", [](const CameraReference& m) { return m.model; }); },
       "CX Pro"},
  });
}

// A key given twice takes its last value whole: a repeated object replaces
// the earlier one instead of adding to it, and null leaves the field empty.
TEST(OneReader, TakesTheLastValueOfARepeatedKeyWhole) {
  check({
      {"body, trigger given twice, the second without eventTypes",
       [] {
         // The second trigger has no eventTypes and comes out null, so none of the first object's
         // members survive.
         return scenarioBody(R"("trigger":{"mode":"any","eventTypes":["smoke"],"withinSeconds":30},)"
                             R"("trigger":{"mode":"sequence","withinSeconds":60})");
       },
       R"({"mode":"sequence","eventTypes":null,"withinSeconds":60})"},
      {"body, trigger given twice in other letter case",
       [] {
         // "Trigger" replaces "trigger" whole, which shows keys are matched regardless of letter
         // case. mode "" and withinSeconds 0 show that nothing of the first value is kept.
         return scenarioBody(R"("trigger":{"mode":"any","eventTypes":["smoke"],"withinSeconds":30},)"
                             R"("Trigger":{"eventTypes":["fire"]})");
       },
       R"({"mode":"","eventTypes":["fire"],"withinSeconds":0})"},
      {"body, a name then null", [] { return personNameFromBody(R"({"name":"Anna","department":"D","name":null})"); },
       R"(refused 400: {"error":{"code":"invalid_person","message":"Name (2–100) and department (1–80) are required; role max 80 characters"}})"
       "\n"},
      {"state file, recording settings given twice",
       [] {
         // The second settings object has no zones, so zones comes out null when read from a state
         // file, unlike a saved body without zones.
         return stateFile(R"("cameras":[{"id":"c1","recordingSettings":{"mode":"motion","zones":[{"id":"z1"}]},)"
                          R"("recordingSettings":{"mode":"continuous"}}])",
                          firstZones);
       },
       "continuous null"},
      {"state file, a name then null",
       [] { return stateFile(R"("people":[{"id":"p1","name":"Anna","name":null}])", personName); }, ""},
      {"catalog, a text then null",
       [] {
         // Null clears the earlier text, leaving an empty string.
         return catalogModel(R"(,"reportedDeviceType":"IP camera","reportedDeviceType":null)",
                             [](const CameraReference& m) { return "[" + m.reportedDeviceType + "]"; });
       },
       "[]"},
      {"catalog, evidence given twice",
       [] {
         const std::string evidence =
             R"("manufacturerEvidence":{"brand":"Corvex","model":"CX Pro","sourceUrl":"https://www.axis.com/products/cx",)"
             R"("checkedAt":"2026-10-19","lifecycle":"unknown")";
         // The first evidence object has a note and reportedOnvif and the second has neither, so
         // both come out empty or false.
         return catalogModel("," + evidence + R"(,"note":"first","reportedOnvif":true},)" + evidence + "}",
                             [](const CameraReference& m) {
                               // reportedOnvif is a plain bool here, so false prints as "null" in
                               // this label.
                               return "[" + m.manufacturerEvidence->note + "] " +
                                      (m.manufacturerEvidence->reportedOnvif ? "onvif" : "null");
                             });
       },
       "[] null"},
      {"catalog, evidence then null",
       [] {
         // A later null removes the evidence object altogether rather than keeping the earlier
         // one.
         return catalogModel(
             R"(,"manufacturerEvidence":{"brand":"Corvex"},"manufacturerEvidence":null)",
             [](const CameraReference& m) { return m.manufacturerEvidence ? "evidence" : "no evidence"; });
       },
       "no evidence"},
  });
}

}  // namespace
}  // namespace lumakor
