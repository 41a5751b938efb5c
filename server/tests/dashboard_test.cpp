/*
 * Tests the demo application's bootstrap, event review, and person and camera creation, each
 * against a fresh DemoApp whose state is read back through demo.state(). Answers are parsed into
 * small local structs that list their JSON members through jsonFields, with unknown members
 * ignored, so each test compares only what it reads. Commands are checked for their answer and for
 * what they leave behind: people and camera counts, audit entries and site camera counts. Refusals
 * must leave all of these unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "demo_app.h"
#include "domain/attendance.h"
#include "domain/traffic.h"
#include "json/reader.h"
#include "model/capabilities.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

using testing::DemoApp;
using testing::errorCode;
using testing::get;
using testing::postJson;

// What the tests read back from a bootstrap answer.
struct BootstrapAnswer {
  Attendance attendance;
  List<Camera> cameras;
  List<Capability> capabilities;
  List<Event> events;
  std::string generatedAt;
  List<Person> people;
  List<Site> sites;
  Traffic traffic;
  // Pairs each JSON member name with the field it fills; readAnswer relies on this list to read
  // the answer.
  static constexpr auto jsonFields() {
    return std::tuple{json::field("attendance", &BootstrapAnswer::attendance),
                      json::field("cameras", &BootstrapAnswer::cameras),
                      json::field("capabilities", &BootstrapAnswer::capabilities),
                      json::field("events", &BootstrapAnswer::events),
                      json::field("generatedAt", &BootstrapAnswer::generatedAt),
                      json::field("people", &BootstrapAnswer::people),
                      json::field("sites", &BootstrapAnswer::sites),
                      json::field("traffic", &BootstrapAnswer::traffic)};
  }
};

// Reads the first JSON value of the body into a default T, skipping members T does not list. A
// failed read is a nonfatal failure that prints the body, and the partly filled answer is still
// returned so later checks run.
template <class T>
T readAnswer(const http::Response& response) {
  T answer;
  json::ReadResult read = json::readFirstValue(response.body, answer, {json::UnknownMembers::ignore});
  EXPECT_TRUE(read.ok()) << read.message << "\n" << response.body;
  return answer;
}

std::vector<std::string> ids(const List<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(e.id);
  return out;
}

// Without a siteId, or with an empty one, the whole demo is answered. Line-crossing events are
// never included, and sites, people and capabilities are never scoped. A site narrows cameras,
// events, traffic totals and attendance rows.
TEST(Bootstrap, ScopesCamerasEventsAndTrafficToTheRequestedSite) {
  DemoApp demo;
  std::vector<std::string> allAccess;
  for (const Event& e : demo.state()->events) {
    if (e.type != "line_crossing") allAccess.push_back(e.id);
  }
  // The cases below assume exactly these 14 events. site-north leaves out the last of them.
  ASSERT_EQ(allAccess.size(), 14u);

  struct Case {
    const char* target;
    std::size_t cameras;
    std::vector<std::string> events;
    std::int64_t trafficPeople;
    std::size_t attendanceRows;
  };
  const Case cases[] = {
      {"/api/v1/bootstrap", 12, allAccess, 634, 8},
      {"/api/v1/bootstrap?siteId=", 12, allAccess, 634, 8},
      {"/api/v1/bootstrap?siteId=site-office", 4, {"event-face-1"}, 212, 1},
      {"/api/v1/bootstrap?siteId=site-logistics", 4, {}, 211, 0},
      {"/api/v1/bootstrap?siteId=site-north", 4, std::vector<std::string>(allAccess.begin(), allAccess.end() - 1), 211,
       7},
  };
  for (const auto& c : cases) {
    http::Response response = testing::whole(demo.app->bootstrap(get(c.target)));
    ASSERT_EQ(response.status, 200) << c.target;
    auto answer = readAnswer<BootstrapAnswer>(response);
    EXPECT_EQ(answer.sites.size(), 3u) << c.target;
    EXPECT_EQ(answer.people.size(), 8u) << c.target;
    EXPECT_EQ(answer.cameras.size(), c.cameras) << c.target;
    EXPECT_EQ(ids(answer.events), c.events) << c.target;
    EXPECT_EQ(answer.traffic.totals.people, c.trafficPeople) << c.target;
    EXPECT_EQ(answer.traffic.bySite.size(), 3u) << c.target;
    EXPECT_EQ(answer.attendance.rows.size(), c.attendanceRows) << c.target;
    EXPECT_EQ(answer.capabilities, capabilities()) << c.target;
  }
  // A site with no events still writes the events key as an empty array rather than dropping it.
  EXPECT_NE(
      testing::whole(demo.app->bootstrap(get("/api/v1/bootstrap?siteId=site-logistics"))).body.find("\"events\":[]"),
      std::string::npos);
}

// The top-level keys are fixed and ascending. The regex pins everything from capabilities to
// traffic, with generatedAt as a UTC time in whole seconds and the body ending in a newline.
TEST(Bootstrap, WritesTheFixedKeysInAscendingOrder) {
  DemoApp demo;
  http::Response response = testing::whole(demo.app->bootstrap(get("/api/v1/bootstrap")));
  EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8");
  const std::string& body = response.body;
  EXPECT_TRUE(body.starts_with(R"({"asOf":"2026-10-24T14:32:00+10:00","attendance":{"date":"2026-10-24",)")) << body;
  std::regex fixed(
      R"(\],"capabilities":\[.*\],"date":"2026-10-24","events":\[.*\],"generatedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ",)"
      R"("mode":"demo","notice":"Все люди, события и площадки вымышлены. Видеопотоки и биометрия не подключены.",)"
      R"("people":\[.*\],"sites":\[.*\],"timezone":"Asia/Vladivostok","traffic":\{"date":"2026-10-24",.*\}\}\n$)");
  EXPECT_TRUE(std::regex_search(body, fixed)) << body;
  // Cameras show default recording settings until settings are saved.
  auto answer = readAnswer<BootstrapAnswer>(response);
  // Recording settings are present even though none were saved, and they equal the defaults.
  ASSERT_TRUE(answer.cameras[0].recordingSettings);
  EXPECT_EQ(*answer.cameras[0].recordingSettings, defaultRecordingSettings());
}

// An unknown site is a 400 with site_not_found, not a 404.
TEST(Bootstrap, RefusesAnUnknownSite) {
  DemoApp demo;
  http::Response response = testing::whole(demo.app->bootstrap(get("/api/v1/bootstrap?siteId=site-nowhere")));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "{\"error\":{\"code\":\"site_not_found\",\"message\":\"Site not found\"}}\n");
}

// The answer of a review as the tests read it back.
struct ReviewAnswer {
  Attendance attendance;
  Event event;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("attendance", &ReviewAnswer::attendance), json::field("event", &ReviewAnswer::event)};
  }
};

http::Request reviewRequest(const std::string& id, const std::string& body) {
  return postJson("/api/v1/events/" + id + "/review", body, id);
}

// The decision is checked before the event is looked up. A bad decision for a missing event is
// invalid_decision, and only a valid one reaches event_not_found. Matching is case-sensitive:
// Confirm is refused. An extra member such as note is invalid_json, and a missing Content-Type is
// 415. The audit keeps only its one starting entry throughout.
TEST(Review, RefusesBeforeChangingAnything) {
  DemoApp demo;
  http::Request withoutType = reviewRequest("event-exit-3", R"({"decision":"confirm"})");
  // The header is removed after building, so the body stays valid and only the content-type check
  // can refuse.
  withoutType.headers.remove("Content-Type");
  struct Case {
    http::Request request;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {reviewRequest("event-exit-3", R"({"decision":"Confirm"})"), 400, "invalid_decision"},
      {reviewRequest("no-such-event", R"({"decision":"Confirm"})"), 400, "invalid_decision"},
      {reviewRequest("event-exit-3", R"({})"), 400, "invalid_decision"},
      {reviewRequest("event-exit-3", R"({"decision":"approve"})"), 400, "invalid_decision"},
      {reviewRequest("no-such-event", R"({"decision":"confirm"})"), 404, "event_not_found"},
      {reviewRequest("event-exit-3", R"({"decision":"confirm","note":"x"})"), 400, "invalid_json"},
      {withoutType, 415, "json_required"},
  };
  for (const auto& c : cases) {
    http::Response response = demo.app->review(c.request, *demo.repo);
    EXPECT_EQ(response.status, c.status) << c.request.body;
    EXPECT_EQ(errorCode(response), c.code) << c.request.body;
  }
  EXPECT_EQ(demo.app->review(reviewRequest("x", R"({"decision":"Confirm"})"), *demo.repo).body,
            "{\"error\":{\"code\":\"invalid_decision\",\"message\":\"Decision must be confirm or dismiss\"}}\n");
  EXPECT_EQ(demo.app->review(reviewRequest("x", R"({"decision":"dismiss"})"), *demo.repo).body,
            "{\"error\":{\"code\":\"event_not_found\",\"message\":\"Event not found\"}}\n");
  EXPECT_EQ(demo.state()->audit.size(), 1u);
}

// Repeating the current decision answers 200 without a new audit entry. Each real change appends
// one with its before and after statuses. The third attendance row follows the exit: completed
// when confirmed, present when dismissed.
TEST(Review, ChangesTheStatusOnceAndAuditsEachChange) {
  DemoApp demo;
  struct Step {
    const char* decision;
    const char* status;
    std::size_t auditEntries;
    const char* person3Status;
  };
  const Step steps[] = {
      {"confirm", "confirmed", 2, "completed"},
      {"confirm", "confirmed", 2, "completed"},  // already confirmed: nothing to audit
      {"dismiss", "dismissed", 3, "present"},
      {"confirm", "confirmed", 4, "completed"},
  };
  for (const auto& step : steps) {
    http::Response response = demo.app->review(
        reviewRequest("event-exit-3", std::string(R"({"decision":")") + step.decision + "\"}"), *demo.repo);
    ASSERT_EQ(response.status, 200) << step.decision;
    auto answer = readAnswer<ReviewAnswer>(response);
    EXPECT_EQ(answer.event.id, "event-exit-3");
    EXPECT_EQ(answer.event.reviewStatus, step.status);
    EXPECT_EQ(answer.attendance.rows[2].status, step.person3Status);
    EXPECT_EQ(demo.state()->audit.size(), step.auditEntries);
  }
  // audit[0] is the demo's starting entry, so the first review change sits at index 1.
  const AuditEntry& first = demo.state()->audit[1];
  EXPECT_EQ(first.action, "event.review");
  EXPECT_EQ(first.targetId, "event-exit-3");
  EXPECT_EQ(first.before, "pending");
  EXPECT_EQ(first.after, "confirmed");
  EXPECT_EQ(demo.state()->audit[2].before, "confirmed");
  EXPECT_EQ(demo.state()->audit[2].after, "dismissed");

  // The confirmed exit closes person-3's day: 08:03 to 14:10.
  auto answer = readAnswer<ReviewAnswer>(
      demo.app->review(reviewRequest("event-exit-3", R"({"decision":"confirm"})"), *demo.repo));
  // 08:03 to 14:10 is 6 hours 7 minutes, which is 367 minutes.
  EXPECT_EQ(answer.attendance.rows[2].presenceMinutes, 367);
  EXPECT_EQ(answer.attendance.rows[2].lastExit, "2026-10-24T14:10:00+10:00");
}

// If-Match is compared with the current review status as a quoted strong tag. '*' matches any
// status, and a weak tag never matches. A mismatch answers 412 review_changed with the current
// event and changes nothing. Every answer, refusals included, carries an ETag of the status after
// the step.
TEST(Review, WithIfMatchAppliesOnlyToTheDecisionTheClientSaw) {
  DemoApp demo;
  auto reviewIf = [&](const char* ifMatch, const char* decision) {
    http::Request request = reviewRequest("event-exit-3", std::string(R"({"decision":")") + decision + "\"}");
    request.headers.set("If-Match", ifMatch);
    return demo.app->review(request, *demo.repo);
  };
  struct Step {
    const char* label;
    const char* ifMatch;
    const char* decision;
    int status;
    const char* statusAfter;  // the event's review status after the step
    std::size_t auditEntries;
  };
  const Step steps[] = {
      {"confirm what was seen pending", R"("pending")", "confirm", 200, "confirmed", 2},
      // Another operator's console still shows it pending.
      {"dismiss what was seen pending", R"("pending")", "dismiss", 412, "confirmed", 2},
      {"confirm again what was seen pending", R"("pending")", "confirm", 412, "confirmed", 2},
      {"a weak tag never matches", R"(W/"confirmed")", "dismiss", 412, "confirmed", 2},
      {"dismiss what was seen confirmed", R"("confirmed")", "dismiss", 200, "dismissed", 3},
      {"any decision", "*", "confirm", 200, "confirmed", 4},
  };
  for (const auto& step : steps) {
    http::Response response = reviewIf(step.ifMatch, step.decision);
    EXPECT_EQ(response.status, step.status) << step.label;
    EXPECT_EQ(response.headers.get("ETag"), std::string("\"") + step.statusAfter + "\"") << step.label;
    // events[6] is the reviewed event, the same index the persistence test checks for
    // event-exit-3.
    EXPECT_EQ(demo.state()->events[6].reviewStatus, step.statusAfter) << step.label;
    EXPECT_EQ(demo.state()->audit.size(), step.auditEntries) << step.label;
    if (step.status == 412) {
      EXPECT_EQ(errorCode(response), "review_changed") << step.label;
      // The event as it is now comes with the refusal.
      struct Conflict {
        Event event;
        static constexpr auto jsonFields() { return std::tuple{json::field("event", &Conflict::event)}; }
      };
      auto conflict = readAnswer<Conflict>(response);
      EXPECT_EQ(conflict.event.id, "event-exit-3") << step.label;
      EXPECT_EQ(conflict.event.reviewStatus, step.statusAfter) << step.label;
    }
  }
  // The missing event is refused before its precondition.
  http::Request missing = reviewRequest("no-such-event", R"({"decision":"confirm"})");
  missing.headers.set("If-Match", R"("pending")");
  // 404 rather than 412, even though the tag could not match a missing event.
  EXPECT_EQ(demo.app->review(missing, *demo.repo).status, 404);
}

TEST(Review, AnswersPersistenceFailedWhenTheStateFileCannotBeWritten) {
  DemoApp demo;
  // A file where the state file's directory should be makes every write fail.
  std::filesystem::remove_all(demo.dir.path());
  testing::writeFile(demo.dir.path(), "");
  // The save fails, so the answer is 500 persistence_failed with the operation's message.
  http::Response response = demo.app->review(reviewRequest("event-exit-3", R"({"decision":"confirm"})"), *demo.repo);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body,
            "{\"error\":{\"code\":\"persistence_failed\",\"message\":\"Could not save the operation\"}}\n");
  // The event is still pending in the state, so a change that cannot be saved is not kept.
  EXPECT_EQ(demo.state()->events[6].reviewStatus, "pending");
}

// Repeating a two-byte letter such as 'Я' gives that many characters in twice as many bytes, which
// shows the limits count characters.
std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Holds only the three members sent when creating a person; toJson turns them into the request
// body.
struct PersonFields {
  std::string name;
  std::string role;
  std::string department;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &PersonFields::name), json::field("role", &PersonFields::role),
                      json::field("department", &PersonFields::department)};
  }
};

http::Request personRequest(const PersonFields& fields) { return postJson("/api/v1/people", json::toJson(fields)); }

// A new id is 'person-' followed by 24 lower-case hex digits.
const std::regex kNewPersonID("person-[0-9a-f]{24}");

// Lengths count characters after trimming: a name needs 2–100, a department 1–80, and a role at
// most 80. ' А ' is refused because it trims to one letter. Ordinary, no-break and ideographic
// spaces are trimmed at the ends, while a tab or DEL inside is refused. Each success appends one
// person with consent not collected, no biometrics, and one person.create audit entry.
TEST(CreatePerson, StoresTrimmedValidTexts) {
  DemoApp demo;
  struct Case {
    PersonFields body;
    int status;
    std::string storedName;
  };
  const Case cases[] = {
      {{"А", "", "Склад"}, 400, ""},
      {{" А ", "", "Склад"}, 400, ""},
      {{repeat("Я", 101), "", "Склад"}, 400, ""},
      {{"Анна\tСмирнова", "", "Склад"}, 400, ""},
      {{"Анна\x7fСмирнова", "", "Склад"}, 400, ""},
      {{"Анна Смирнова", repeat("р", 81), "Склад"}, 400, ""},
      {{"Анна Смирнова", "", "   "}, 400, ""},
      {{"Анна Смирнова", "", repeat("д", 81)}, 400, ""},
      {{repeat("Я", 100), repeat("р", 80), repeat("д", 80)}, 201, repeat("Я", 100)},
      {{"  Анна Смирнова\u3000", "", " Склад "}, 201, "Анна Смирнова"},
      {{"\u00a0Ли\u00a0", "Инженер", "Склад"}, 201, "Ли"},
  };
  // The count taken before the loop must rise by exactly one per created person and stay put on
  // each refusal.
  std::size_t people = demo.state()->people.size();
  for (const auto& c : cases) {
    http::Response response = demo.app->createPerson(personRequest(c.body), *demo.repo);
    ASSERT_EQ(response.status, c.status) << c.body.name;
    if (c.status == 400) {
      EXPECT_EQ(response.body,
                "{\"error\":{\"code\":\"invalid_person\",\"message\":\"Name (2–100) and department (1–80) are "
                "required; role max 80 characters\"}}\n");
      EXPECT_EQ(demo.state()->people.size(), people);
      continue;
    }
    auto created = readAnswer<Person>(response);
    EXPECT_TRUE(std::regex_match(created.id, kNewPersonID)) << created.id;
    EXPECT_EQ(created.name, c.storedName);
    EXPECT_EQ(created.consentStatus, "not_collected");
    EXPECT_FALSE(created.biometricsEnrolled);
    auto state = demo.state();
    ASSERT_EQ(state->people.size(), ++people);
    EXPECT_EQ(state->people.back(), created);
    const AuditEntry& entry = state->audit.back();
    EXPECT_EQ(entry.action, "person.create");
    EXPECT_EQ(entry.targetId, created.id);
    EXPECT_EQ(entry.before, "");
    EXPECT_EQ(entry.after, "registered_without_biometrics");
  }
  // The demo starts with eight people, so people[9] is the second created here, and its ' Склад '
  // was stored trimmed.
  EXPECT_EQ(demo.state()->people[9].department, "Склад");
}

struct CameraFields {
  std::string name;
  std::string siteId;
  std::string zone;
  std::string resolution;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &CameraFields::name), json::field("siteId", &CameraFields::siteId),
                      json::field("zone", &CameraFields::zone), json::field("resolution", &CameraFields::resolution)};
  }
};

http::Request cameraRequest(const CameraFields& fields) { return postJson("/api/v1/cameras", json::toJson(fields)); }

// Field checks come before the site lookup, so 'В' at an unknown site is invalid_camera. siteId is
// matched exactly and not trimmed, which makes ' site-north' unknown. An empty resolution is
// stored as a placeholder text, and at most 40 characters are allowed.
TEST(CreateCamera, StoresTrimmedValidTextsAtAnExistingSite) {
  DemoApp demo;
  struct Case {
    CameraFields body;
    int status;
    const char* code;
    std::string resolution;
  };
  const Case cases[] = {
      {{"В", "site-nowhere", "Периметр", ""}, 400, "invalid_camera", ""},
      {{"Ворота", "site-north", "", ""}, 400, "invalid_camera", ""},
      {{"Ворота", "site-north", "Периметр", repeat("x", 41)}, 400, "invalid_camera", ""},
      {{"Ворота", "site-north", "Пери\nметр", ""}, 400, "invalid_camera", ""},
      {{"Ворота", "site-nowhere", "Периметр", ""}, 400, "site_not_found", ""},
      {{"Ворота", "", "Периметр", ""}, 400, "site_not_found", ""},
      {{"Ворота", " site-north", "Периметр", ""}, 400, "site_not_found", ""},
      {{"Склад 2", "site-north", "Склад", ""}, 201, "", "Не настроено"},
      {{" Ворота ", "site-office", " Периметр ", " 1920 × 1080 "}, 201, "", "1920 × 1080"},
      {{"Ворота", "site-north", "Периметр", repeat("x", 40)}, 201, "", repeat("x", 40)},
  };
  std::size_t cameras = demo.state()->cameras.size();
  for (const auto& c : cases) {
    http::Response response = demo.app->createCamera(cameraRequest(c.body), *demo.repo);
    ASSERT_EQ(response.status, c.status) << c.body.name << " " << c.body.siteId;
    EXPECT_EQ(errorCode(response), c.code);
    if (c.status == 400) {
      EXPECT_EQ(demo.state()->cameras.size(), cameras);
      continue;
    }
    // The create answer leaves out recordingSettings, while the stored camera carries the
    // defaults.
    EXPECT_EQ(response.body.find("recordingSettings"), std::string::npos);
    auto created = readAnswer<Camera>(response);
    // 'camera-' is 7 characters, so a length of 31 leaves 24 for the generated part.
    EXPECT_TRUE(created.id.starts_with("camera-") && created.id.size() == 31) << created.id;
    EXPECT_EQ(created.siteId, c.body.siteId);
    EXPECT_EQ(created.status, "needs_configuration");
    EXPECT_EQ(created.resolution, c.resolution);
    EXPECT_FALSE(created.recording);
    auto state = demo.state();
    ASSERT_EQ(state->cameras.size(), ++cameras);
    // Snapshots show the defaults of a camera whose settings were never saved.
    EXPECT_EQ(state->cameras.back().recordingSettings, defaultRecordingSettings());
    EXPECT_EQ(state->audit.back().action, "camera.create");
    EXPECT_EQ(state->audit.back().after, "needs_configuration");
  }
  auto state = demo.state();
  // Two cameras went to site-north and one to site-office, each of which started with four, giving
  // 6 and 5. The untouched site stays at 4.
  EXPECT_EQ(state->sites[0].cameraCount, 6);
  EXPECT_EQ(state->sites[1].cameraCount, 4);
  EXPECT_EQ(state->sites[2].cameraCount, 5);
  // There are twelve demo cameras, so cameras[13] is the second created here, stored with its name
  // and zone trimmed.
  EXPECT_EQ(state->cameras[13].name, "Ворота");
  EXPECT_EQ(state->cameras[13].zone, "Периметр");
  EXPECT_EQ(demo.app->createCamera(cameraRequest({"Ворота", "site-x", "Периметр", ""}), *demo.repo).body,
            "{\"error\":{\"code\":\"site_not_found\",\"message\":\"Site not found\"}}\n");
  EXPECT_EQ(demo.app->createCamera(cameraRequest({"В", "site-north", "Периметр", ""}), *demo.repo).body,
            "{\"error\":{\"code\":\"invalid_camera\",\"message\":\"Name (2–100) and zone (1–80) are required; "
            "resolution max 40 characters\"}}\n");
}

// The repository is filled to 5000 people and 2000 cameras through update, bypassing the commands.
TEST(OperatorCommands, RefuseNewRecordsAtTheDemoLimits) {
  DemoApp demo;
  ASSERT_TRUE(demo.repo
                  ->update([](State& state) {
                    while (state.people.size() < 5000) state.people.push_back({std::to_string(state.people.size())});
                    while (state.cameras.size() < 2000) state.cameras.push_back({std::to_string(state.cameras.size())});
                    return Status();
                  })
                  .ok());
  std::size_t audit = demo.state()->audit.size();

  // At the limit, creating a person answers 500 persistence_failed rather than a validation error.
  http::Response person = demo.app->createPerson(personRequest({"Анна Смирнова", "", "Склад"}), *demo.repo);
  EXPECT_EQ(person.status, 500);
  EXPECT_EQ(person.body, "{\"error\":{\"code\":\"persistence_failed\",\"message\":\"Could not save the person\"}}\n");
  // The limit comes before the site check.
  for (const char* site : {"site-north", "site-nowhere"}) {
    http::Response camera = demo.app->createCamera(cameraRequest({"Ворота", site, "Периметр", ""}), *demo.repo);
    EXPECT_EQ(camera.status, 500) << site;
    EXPECT_EQ(camera.body, "{\"error\":{\"code\":\"persistence_failed\",\"message\":\"Could not save the camera\"}}\n");
  }
  auto state = demo.state();
  // Nothing was added and nothing audited, so every count is as it was before the refused
  // commands.
  EXPECT_EQ(state->people.size(), 5000u);
  EXPECT_EQ(state->cameras.size(), 2000u);
  EXPECT_EQ(state->sites[0].cameraCount, 4);
  EXPECT_EQ(state->audit.size(), audit);
}

}  // namespace
}  // namespace lumakor
