#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "demo_app.h"
#include "json/writer.h"
#include "scenario_samples.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

using testing::DemoApp;
using testing::get;
using testing::postJson;

// The camera whose settings are saved, one of the seed's.
constexpr const char* kSavedCamera = "site-north-camera-1";

// settingsBody is a settings save whose first zone has a vertex at x.
std::string settingsBody(double x) {
  RecordingSettings settings = defaultRecordingSettings();
  settings.zones.push_back(
      MotionZone{.id = "zone-1", .name = "Вход", .kind = "include", .points = {{x, 0}, {1, 0}, {0, 1}}});
  return json::toJson(settings);
}

// simulateBody is a simulation of 64 test events of the given confidence.
std::string simulateBody(std::int64_t revision, double confidence) {
  List<ScenarioEvent> events;
  for (int i = 0; i < 64; ++i) {
    ScenarioEvent event = samples::event("e" + std::to_string(i));
    event.cameraId = kSavedCamera;
    event.confidence = confidence;
    events.push_back(std::move(event));
  }
  return R"({"revision":)" + std::to_string(revision) + R"(,"events":)" + json::toJson(events) + "}";
}

// What a change answered is what a server restarted on the state file
// answers, also where the file reuses the text of long lists from the write
// before: 0 and -0 compare equal but are written apart, so a list element
// that changed only from one to the other must be written anew. Each case
// stores a value of 0, then of -0, in a list longer than the reuse's
// threshold, and reads it back before and after a restart.
TEST(StateFile, ARestartedServerAnswersWhatTheChangeAnswered) {
  struct Case {
    const char* what;
    std::function<void(DemoApp&)> fill;                                                // makes the lists long
    std::function<http::Response(const application&, Repository&, double zero)> save;  // stores a zero
    std::function<http::Response(const application&)> read;
    const char* shown;  // how the answers show the last zero
  };
  std::string scenarioId;
  const Case cases[] = {
      {"a vertex of recording settings among 64 cameras",
       [](DemoApp& demo) {
         for (std::size_t n = demo.state()->cameras.size(); n < 64; ++n) {
           auto added =
               demo.repo->addCamera({.siteId = "site-office", .name = "Камера " + std::to_string(n), .zone = "Двор"});
           ASSERT_TRUE(added.ok()) << added.error().message();
         }
       },
       [](const application& app, Repository& store, double zero) {
         return app.saveRecordingSettings(
             postJson("/api/v1/cameras/" + std::string(kSavedCamera) + "/recording-settings", settingsBody(zero),
                      kSavedCamera),
             store);
       },
       [](const application& app) {
         http::Request request = get("/api/v1/cameras/" + std::string(kSavedCamera) + "/recording-settings");
         request.pathValues.emplace_back("id", kSavedCamera);
         return testing::whole(app.getRecordingSettings(request));
       },
       R"({"x":-0,"y":0})"},
      {"a confidence of 64 test events among 70 scenario runs",
       [&](DemoApp& demo) {
         Scenario scenario = samples::scenario();
         scenario.cameraId = kSavedCamera;
         auto saved = demo.repo->saveScenario(scenario);
         ASSERT_TRUE(saved.ok()) << saved.error().message();
         scenarioId = saved.value().id;
         ScenarioEvent event = samples::event("e");
         event.cameraId = kSavedCamera;
         for (int run = 0; run < 68; ++run) ASSERT_TRUE(demo.repo->runScenario(scenarioId, 1, {event}).ok());
       },
       [&](const application& app, Repository& store, double zero) {
         return app.simulateScenario(
             postJson("/api/v1/scenarios/" + scenarioId + "/simulate", simulateBody(1, zero), scenarioId), store);
       },
       [](const application& app) { return testing::whole(app.listScenarios(get("/api/v1/scenarios"))); },
       R"("confidence":-0,)"},
  };
  for (const Case& c : cases) {
    DemoApp demo;
    c.fill(demo);
    ASSERT_EQ(c.save(*demo.app, *demo.repo, 0.0).status, 200) << c.what;
    http::Response saved = c.save(*demo.app, *demo.repo, -0.0);
    ASSERT_EQ(saved.status, 200) << c.what << ": " << saved.body;
    EXPECT_NE(saved.body.find(c.shown), std::string::npos) << c.what << ": " << saved.body;
    const http::Response before = c.read(*demo.app);
    EXPECT_NE(before.body.find(c.shown), std::string::npos) << c.what;

    demo.app.reset();
    demo.repo.reset();
    auto reopened = Repository::open(demo.dir.file("state.json"));
    ASSERT_TRUE(reopened.ok()) << reopened.error().message();
    const application restarted(*reopened.value(), "", nullptr);
    const http::Response after = c.read(restarted);
    EXPECT_EQ(after.status, 200) << c.what;
    EXPECT_NE(after.body.find(c.shown), std::string::npos) << c.what << ": the restarted server lost the -0";
    EXPECT_TRUE(after.body == before.body) << c.what << ": the restarted server answers otherwise";
  }
}

}  // namespace
}  // namespace lumakor
