/*
 * Drives the recording-settings and motion-simulation handlers of application against a real
 * repository on a temporary state file. The tests check the status, the exact body, the ETag
 * header, the audit log and the bytes on disk. The fixture opens a freshly seeded repository for
 * each test and wraps each handler: saving passes the repository to saveRecordingSettings, while
 * simulateMotion takes only the request. Comparing the state file before and after shows that
 * refused and simulated requests write nothing, and one test runs six saves with the same If-Match
 * tag on parallel threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/application.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/state.h"
#include "motion/motion_decision.h"
#include "repository/repository.h"
#include "temp_dir.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

namespace fs = std::filesystem;

// This camera is in the seeded state, and the tests read it back as cameras[0].
// site-north-camera-2 also exists, while site-north-camera-9 and nowhere do not.
constexpr const char* kCameraId = "site-north-camera-1";
// The JSON of the defaults is what a camera with nothing stored shows, and it is the audit
// "before" value of that camera's first change.
const std::string kDefaultsJson = json::toJson(defaultRecordingSettings());

// settingsJson returns the default settings as JSON with `mode` replaced.
std::string settingsJson(const std::string& mode) {
  RecordingSettings s = defaultRecordingSettings();
  s.mode = mode;
  return json::toJson(s);
}

// A freshly seeded repository on a state file of its own, and the handlers on top of it.
class MotionRoutes : public ::testing::Test {
 protected:
  // If the open fails, the ASSERT ends SetUp and the test is skipped. The application is built
  // over the same repository the assertions read, so both see one state.
  void SetUp() override {
    auto opened = Repository::open(path_);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    repo_ = std::move(opened).value();
    app_ = std::make_unique<application>(*repo_, "", nullptr);
  }

  // Every request is sent as JSON and carries the camera id as the path value "id", in the form
  // the handlers read it.
  static http::Request request(const std::string& method, const std::string& cameraId, const std::string& body) {
    http::Request r;
    r.method = method;
    r.headers.set("Content-Type", "application/json");
    r.body = body;
    r.pathValues = {{"id", cameraId}};
    return r;
  }
  http::Response save(const std::string& body, const std::string& cameraId = kCameraId) {
    return app_->saveRecordingSettings(request("POST", cameraId, body), *repo_);
  }
  // saveIf saves with an If-Match field.
  http::Response saveIf(const std::string& ifMatch, const std::string& body, const std::string& cameraId = kCameraId) {
    http::Request r = request("POST", cameraId, body);
    r.headers.set("If-Match", ifMatch);
    return app_->saveRecordingSettings(r, *repo_);
  }
  // testing::whole collects the full answer before its ETag header is read. The tag is taken from
  // a GET, so reading it changes nothing.
  std::string tagNow(const std::string& cameraId = kCameraId) {
    return std::string(testing::whole(app_->getRecordingSettings(request("GET", cameraId, ""))).headers.get("ETag"));
  }
  http::Response simulate(const std::string& body, const std::string& cameraId = kCameraId) {
    return app_->simulateMotion(request("POST", cameraId, body));
  }
  std::string stateFile() const { return testing::readFile(path_); }
  // The count is taken from the current snapshot, so it reflects every save made so far.
  std::size_t auditCount() const { return repo_->snapshot()->audit.size(); }

  testing::TempDir dir_;
  // This initialiser relies on dir_ being declared first, because members are built in declaration
  // order.
  std::string path_ = dir_.file("state.json");
  // repo_ is declared before app_, so app_ is destroyed first and never outlives the repository it
  // holds by reference.
  std::unique_ptr<Repository> repo_;
  std::unique_ptr<application> app_;
};

// replaced returns `text` with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // A missing `from` fails the test but still returns the text unchanged, so the calling test goes
  // on.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// This builds the expected error body with its trailing newline. The message is inserted without
// escaping, so it must not contain quotes or backslashes.
std::string envelope(const std::string& code, const std::string& message) {
  return R"({"error":{"code":")" + code + R"(","message":")" + message + "\"}}\n";
}

// A GET on a camera with nothing saved shows the defaults, recording false and runtime
// not_connected, and still writes no recordingSettings into the file.
TEST_F(MotionRoutes, ReadingShowsDefaultsWithoutStoringThem) {
  http::Response r = testing::whole(app_->getRecordingSettings(request("GET", kCameraId, "")));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string(R"({"cameraId":"site-north-camera-1","recording":false,"runtime":"not_connected",)") +
                        R"("settings":)" + kDefaultsJson + "}\n");
  EXPECT_EQ(stateFile().find("recordingSettings"), std::string::npos);

  http::Response missing = testing::whole(app_->getRecordingSettings(request("GET", "site-north-camera-9", "")));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, envelope("camera_not_found", "Камера не найдена"));
}

// Saving settings equal to the defaults adds no audit entry and stores nothing. Saving motion
// twice adds exactly one entry, because the second save changes nothing.
TEST_F(MotionRoutes, SavingAuditsOnlyRealChanges) {
  std::size_t seeded = auditCount();
  http::Response same = save(kDefaultsJson);
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(auditCount(), seeded);
  EXPECT_EQ(stateFile().find("recordingSettings"), std::string::npos);

  const std::string motion = settingsJson("motion");
  for (int i = 0; i < 2; ++i) {
    http::Response r = save(motion);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(R"("settings":)" + motion + "}"), std::string::npos) << r.body;
  }
  auto state = repo_->snapshot();
  ASSERT_EQ(state->audit.size(), seeded + 1);
  const AuditEntry& entry = state->audit.back();
  EXPECT_EQ(entry.action, "camera.recording_settings");
  EXPECT_EQ(entry.targetId, kCameraId);
  // The audit records the defaults as "before" even though no settings were ever stored for the
  // camera.
  EXPECT_EQ(entry.before, kDefaultsJson);
  EXPECT_EQ(entry.after, motion);
  EXPECT_NE(stateFile().find("\"recordingSettings\""), std::string::npos);
}

TEST_F(MotionRoutes, SavingWithoutZonesStoresAnEmptyList) {
  // The zones member is cut out of the body. The stored settings still equal
  // settingsJson("continuous"), which has "zones":[], so a missing list is kept as empty and not
  // null.
  http::Response r = save(replaced(settingsJson("continuous"), R"(,"zones":[])", ""));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.find("null"), std::string::npos) << r.body;
  EXPECT_EQ(json::toJson(*repo_->snapshot()->cameras[0].recordingSettings), settingsJson("continuous"));
}

TEST_F(MotionRoutes, FailedWriteAnswers500AndKeepsTheOldSettings) {
  // A plain file where the state directory was: the next write cannot succeed.
  fs::remove_all(dir_.path());
  testing::writeFile(dir_.path(), "not a directory");
  http::Response r = save(settingsJson("motion"));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, envelope("persistence_failed", "Не удалось сохранить настройки"));
  // After the failed write the snapshot still gives the defaults, so memory is not changed ahead
  // of the disk.
  EXPECT_EQ(json::toJson(*repo_->snapshot()->cameras[0].recordingSettings), kDefaultsJson);
}

// Without a "settings" member the simulation uses the stored settings; with one it uses those for
// this call only. In neither case is anything written to the file.
TEST_F(MotionRoutes, SimulationUsesStoredSettingsUnlessGiven) {
  const std::string sample =
      R"({"point":{"x":0.5,"y":0.5},"objectClass":"motion","confidence":0.9,"motionPercent":5,"durationMs":1000,)"
      R"("vegetationDetected":false})";
  // The reply body is parsed back into a MotionDecision so that only its reason is compared.
  auto reasonOf = [](const http::Response& r) {
    MotionDecision decision;
    EXPECT_TRUE(json::readFirstValue(r.body, decision).ok()) << r.body;
    return decision.reason;
  };
  const std::string before = stateFile();
  EXPECT_EQ(reasonOf(simulate(R"({"sample":)" + sample + "}")), "disabled");
  EXPECT_EQ(reasonOf(simulate(R"({"settings":)" + settingsJson("motion") + R"(,"sample":)" + sample + "}")),
            "motion_confirmed");
  EXPECT_EQ(stateFile(), before);

  ASSERT_EQ(save(settingsJson("continuous")).status, 200);
  http::Response stored = simulate(R"({"sample":)" + sample + "}");
  EXPECT_EQ(stored.status, 200);
  // Unlike the bare toJson form in the decision tests, the handler's body ends with a newline.
  EXPECT_EQ(stored.body, R"({"mode":"simulation","wouldRecord":true,"recording":false,"reason":"continuous","message":)"
                         R"("Режим постоянной записи. Зоны движения на него не влияют; это не маски приватности",)"
                         R"("matchedZones":[]})"
                         "\n");
}

// Every refused request must leave the file byte for byte as it was. The order of checks differs
// between handlers: a save with invalid settings to a missing camera gets 400, while a simulation
// with a malformed body on a missing camera gets 404.
TEST_F(MotionRoutes, RefusalsChangeNothing) {
  const std::string motion = settingsJson("motion");
  const std::string tooSensitive = replaced(kDefaultsJson, R"("sensitivity":60)", R"("sensitivity":101)");
  // The value 1e400 does not fit in a double, so the body is refused as malformed JSON rather than
  // as out of range.
  const std::string hugeNumber = replaced(kDefaultsJson, "1.5", "1e400");
  // Removing version is accepted by the reader but refused afterwards, with the version-or-mode
  // message.
  const std::string noVersion = replaced(motion, R"("version":1,)", "");
  const std::string sample =
      R"({"point":{"x":0.5,"y":0.5},"objectClass":"person","confidence":0.9,"motionPercent":5,"durationMs":1000})";
  const std::string invalidSample = R"({"objectClass":"person","durationMs":-1})";

  const std::string noCamera = envelope("camera_not_found", "Камера не найдена");
  const std::string outOfRange =
      envelope("invalid_recording_settings", "Параметры движения или длительность выходят за допустимый диапазон");
  const std::string malformed = envelope("invalid_json", "Expected a valid JSON object with known fields");
  const std::string badSample = envelope("invalid_motion_sample", "Неверные параметры тестового движения");
  // These lambdas shadow the fixture's helpers so that the table can hand each route a request it
  // has already built.
  const auto save = [this](const http::Request& request) { return app_->saveRecordingSettings(request, *repo_); };
  const auto simulate = [this](const http::Request& request) { return app_->simulateMotion(request); };
  struct Case {
    const char* label;
    // A std::function holds both lambdas, whose types differ.
    std::function<http::Response(const http::Request&)> route;
    std::string cameraId;
    std::string body;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {"save JSON null", save, kCameraId, "null", 400, envelope("invalid_recording_settings", "Настройки обязательны")},
      {"save out of range", save, kCameraId, tooSensitive, 400, outOfRange},
      {"save invalid settings to a missing camera", save, "nowhere", tooSensitive, 400, outOfRange},
      {"save to a missing camera", save, "nowhere", motion, 404, noCamera},
      {"save a number beyond a double", save, kCameraId, hugeNumber, 400, malformed},
      {"save an unknown member", save, kCameraId, R"({"volume":1})", 400, malformed},
      {"simulate on a missing camera, malformed body", simulate, "nowhere", "{", 404, noCamera},
      {"simulate with a malformed body", simulate, kCameraId, "{", 400, malformed},
      {"simulate settings without sample", simulate, kCameraId, R"({"settings":)" + motion + "}", 400, badSample},
      {"simulate JSON null", simulate, kCameraId, "null", 400, badSample},
      {"simulate an invalid sample", simulate, kCameraId, R"({"sample":)" + invalidSample + "}", 400, badSample},
      {"simulate settings without version", simulate, kCameraId,
       R"({"settings":)" + noVersion + R"(,"sample":)" + sample + "}", 400,
       envelope("invalid_recording_settings", "Версия настроек или режим записи не поддерживается")},
  };
  const std::string before = stateFile();
  for (const auto& c : cases) {
    http::Response r = c.route(request("POST", c.cameraId, c.body));
    EXPECT_EQ(r.status, c.status) << c.label;
    EXPECT_EQ(r.body, c.answer) << c.label;
    EXPECT_EQ(stateFile(), before) << c.label;
  }
  // After all the refusals the in-memory settings are still the defaults.
  EXPECT_EQ(json::toJson(*repo_->snapshot()->cameras[0].recordingSettings), kDefaultsJson);
}

// A tag is 16 lowercase hex digits in quotes and depends only on the camera's settings. Saving the
// defaults again restores the seeded tag, and another camera's tag does not move.
TEST_F(MotionRoutes, TagsEverySettingsAnswerAndChangesTheTagWithTheSettings) {
  const std::string seeded = tagNow();
  EXPECT_TRUE(std::regex_match(seeded, std::regex(R"("[0-9a-f]{16}")"))) << seeded;
  // The defaults stored or not are the same settings, with the same tag.
  http::Response same = save(kDefaultsJson);
  EXPECT_EQ(same.headers.get("ETag"), seeded);
  EXPECT_EQ(tagNow(), seeded);

  http::Response motion = save(settingsJson("motion"));
  ASSERT_EQ(motion.status, 200);
  EXPECT_NE(motion.headers.get("ETag"), seeded);
  EXPECT_EQ(motion.headers.get("ETag"), tagNow());
  // Every camera's tag follows its own settings only.
  EXPECT_EQ(tagNow("site-north-camera-2"), seeded);
  ASSERT_EQ(save(kDefaultsJson).status, 200);
  EXPECT_EQ(tagNow(), seeded);
}

// A stale tag gets 412 with the current settings and the current ETag. The weak form of the
// current tag is refused too, so tags are compared strongly. Invalid settings and a missing camera
// are refused before the tag is checked.
TEST_F(MotionRoutes, SaveWithIfMatchAppliesOnlyOverTheSettingsItWasBasedOn) {
  const std::string seeded = tagNow();
  ASSERT_EQ(save(settingsJson("motion")).status, 200);
  const std::string stored = tagNow();
  const std::string conflict =
      R"({"error":{"code":"recording_settings_changed","message":"Настройки записи уже изменены: сохранение не выполнено"},)"
      R"("settings":)" +
      settingsJson("motion") + "}\n";
  const std::string tooSensitive = replaced(kDefaultsJson, R"("sensitivity":60)", R"("sensitivity":101)");
  struct Case {
    const char* label;
    std::string ifMatch;
    std::string body;
    std::string cameraId;
    int status;
  };
  const Case cases[] = {
      {"the tag it was read with, since changed", seeded, settingsJson("continuous"), kCameraId, 412},
      {"the current tag, weak", "W/" + stored, settingsJson("continuous"), kCameraId, 412},
      {"invalid settings are refused first", seeded, tooSensitive, kCameraId, 400},
      {"a missing camera is refused first", seeded, settingsJson("continuous"), "nowhere", 404},
  };
  const std::string before = stateFile();
  const std::size_t audited = auditCount();
  for (const auto& c : cases) {
    http::Response r = saveIf(c.ifMatch, c.body, c.cameraId);
    EXPECT_EQ(r.status, c.status) << c.label;
    // Only a 412 carries the conflict body with the stored settings. The 400 and 404 answers are
    // left to their own tests.
    if (c.status == 412) {
      EXPECT_EQ(r.body, conflict) << c.label;
      EXPECT_EQ(r.headers.get("ETag"), stored) << c.label;
    }
    EXPECT_EQ(stateFile(), before) << c.label;
    EXPECT_EQ(auditCount(), audited) << c.label;
  }

  // Any tag of a list, or "*", lets the save through.
  http::Response listed = saveIf(R"("0000000000000000", )" + stored, settingsJson("continuous"));
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(listed.headers.get("ETag"), tagNow());
  EXPECT_EQ(saveIf("*", settingsJson("off")).status, 200);
  // Both saves change the settings (to continuous, then off), so each adds one audit entry.
  EXPECT_EQ(auditCount(), audited + 2);
}

TEST_F(MotionRoutes, SavesWithTheSameIfMatchApplyOneAtATime) {
  // Every save names the tag all of them read: the check is made inside the
  // update, so exactly one of them applies and the others are refused.
  const std::string seeded = tagNow();
  constexpr int kClients = 6;
  std::atomic<int> applied{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // The index is captured by value, and the sensitivities differ (10 to 15), so every save would
    // be a real change if it applied.
    clients.emplace_back([&, i] {
      RecordingSettings settings = defaultRecordingSettings();
      settings.mode = "motion";
      settings.sensitivity = 10 + i;
      int status = saveIf(seeded, json::toJson(settings)).status;
      (status == 200 ? applied : refused)++;
    });
  }
  // All threads are joined before the counters are read, so every outcome has been counted.
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(applied.load(), 1);
  EXPECT_EQ(refused.load(), kClients - 1);
}

}  // namespace
}  // namespace lumakor
