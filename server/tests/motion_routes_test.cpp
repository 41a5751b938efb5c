#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "http/application.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/state.h"
#include "motion/motion_decision.h"
#include "repository/repository.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCameraId = "site-north-camera-1";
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
  void SetUp() override {
    auto opened = Repository::open(path_);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    repo_ = std::move(opened).value();
    app_ = std::make_unique<application>(*repo_, "", nullptr);
  }

  static http::Request request(const std::string& method, const std::string& cameraId, const std::string& body) {
    http::Request r;
    r.method = method;
    r.headers.set("Content-Type", "application/json");
    r.body = body;
    r.pathValues = {{"id", cameraId}};
    return r;
  }
  http::Response save(const std::string& body, const std::string& cameraId = kCameraId) {
    return app_->saveRecordingSettings(request("POST", cameraId, body));
  }
  http::Response simulate(const std::string& body, const std::string& cameraId = kCameraId) {
    return app_->simulateMotion(request("POST", cameraId, body));
  }
  std::string stateFile() const { return testing::readFile(path_); }
  std::size_t auditCount() const { return repo_->snapshot()->audit.size(); }

  testing::TempDir dir_;
  std::string path_ = dir_.file("state.json");
  std::unique_ptr<Repository> repo_;
  std::unique_ptr<application> app_;
};

std::string envelope(const std::string& code, const std::string& message) {
  return R"({"error":{"code":")" + code + R"(","message":")" + message + "\"}}\n";
}

TEST_F(MotionRoutes, ReadingShowsDefaultsWithoutStoringThem) {
  http::Response r = app_->getRecordingSettings(request("GET", kCameraId, ""));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string(R"({"cameraId":"site-north-camera-1","recording":false,"runtime":"not_connected",)") +
                        R"("settings":)" + kDefaultsJson + "}\n");
  EXPECT_EQ(stateFile().find("recordingSettings"), std::string::npos);

  http::Response missing = app_->getRecordingSettings(request("GET", "site-north-camera-9", ""));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, envelope("camera_not_found", "Камера не найдена"));
}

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
  EXPECT_EQ(entry.before, kDefaultsJson);
  EXPECT_EQ(entry.after, motion);
  EXPECT_NE(stateFile().find("\"recordingSettings\""), std::string::npos);
}

TEST_F(MotionRoutes, SavingWithoutZonesStoresAnEmptyList) {
  std::string body = settingsJson("continuous");
  const std::string zones = R"(,"zones":[])";
  body.replace(body.find(zones), zones.size(), "");
  http::Response r = save(body);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.find("null"), std::string::npos) << r.body;
  EXPECT_EQ(json::toJson(*repo_->snapshot()->cameras[0].recordingSettings), settingsJson("continuous"));
}

TEST_F(MotionRoutes, RefusedSavesChangeNothing) {
  std::string tooSensitive = kDefaultsJson;
  tooSensitive.replace(tooSensitive.find("60"), 2, "101");
  std::string hugeNumber = kDefaultsJson;
  hugeNumber.replace(hugeNumber.find("1.5"), 3, "1e400");
  struct Case {
    const char* label;
    std::string cameraId;
    std::string body;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {"JSON null", kCameraId, "null", 400, envelope("invalid_recording_settings", "Настройки обязательны")},
      {"out of range", kCameraId, tooSensitive, 400,
       envelope("invalid_recording_settings", "Параметры движения или длительность выходят за допустимый диапазон")},
      {"invalid settings, missing camera", "nowhere", tooSensitive, 400,
       envelope("invalid_recording_settings", "Параметры движения или длительность выходят за допустимый диапазон")},
      {"missing camera", "nowhere", settingsJson("motion"), 404, envelope("camera_not_found", "Камера не найдена")},
      {"number beyond a double", kCameraId, hugeNumber, 400,
       envelope("invalid_json", "Expected a valid JSON object with known fields")},
      {"unknown member", kCameraId, R"({"volume":1})", 400,
       envelope("invalid_json", "Expected a valid JSON object with known fields")},
  };
  const std::string before = stateFile();
  for (const auto& c : cases) {
    http::Response r = save(c.body, c.cameraId);
    EXPECT_EQ(r.status, c.status) << c.label;
    EXPECT_EQ(r.body, c.answer) << c.label;
    EXPECT_EQ(stateFile(), before) << c.label;
  }
}

TEST_F(MotionRoutes, FailedWriteAnswers500AndKeepsTheOldSettings) {
  // A plain file where the state directory was: the next write cannot succeed.
  fs::remove_all(dir_.path());
  testing::writeFile(dir_.path(), "not a directory");
  http::Response r = save(settingsJson("motion"));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, envelope("persistence_failed", "Не удалось сохранить настройки"));
  EXPECT_EQ(json::toJson(*repo_->snapshot()->cameras[0].recordingSettings), kDefaultsJson);
}

TEST_F(MotionRoutes, SimulationUsesStoredSettingsUnlessGiven) {
  const std::string sample =
      R"({"point":{"x":0.5,"y":0.5},"objectClass":"motion","confidence":0.9,"motionPercent":5,"durationMs":1000,)"
      R"("vegetationDetected":false})";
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
  EXPECT_EQ(stored.body,
            R"({"mode":"simulation","wouldRecord":true,"recording":false,"reason":"continuous","message":)"
            R"("Режим постоянной записи. Зоны движения на него не влияют; это не маски приватности",)"
            R"("matchedZones":[]})"
            "\n");
}

TEST_F(MotionRoutes, RefusedSimulations) {
  const std::string sample =
      R"({"point":{"x":0.5,"y":0.5},"objectClass":"person","confidence":0.9,"motionPercent":5,"durationMs":1000})";
  std::string noVersion = settingsJson("motion");
  noVersion.replace(noVersion.find(R"("version":1,)"), 12, "");
  const std::string invalidSample = R"({"objectClass":"person","durationMs":-1})";
  const std::string invalidSampleAnswer = envelope("invalid_motion_sample", "Неверные параметры тестового движения");
  struct Case {
    const char* label;
    std::string cameraId;
    std::string body;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {"missing camera, malformed body", "nowhere", "{", 404, envelope("camera_not_found", "Камера не найдена")},
      {"malformed body", kCameraId, "{", 400, envelope("invalid_json", "Expected a valid JSON object with known fields")},
      {"settings without sample", kCameraId, R"({"settings":)" + settingsJson("motion") + "}", 400,
       invalidSampleAnswer},
      {"JSON null", kCameraId, "null", 400, invalidSampleAnswer},
      {"invalid sample", kCameraId, R"({"sample":)" + invalidSample + "}", 400, invalidSampleAnswer},
      {"settings without version", kCameraId, R"({"settings":)" + noVersion + R"(,"sample":)" + sample + "}", 400,
       envelope("invalid_recording_settings", "Версия настроек или режим записи не поддерживается")},
  };
  const std::string before = stateFile();
  for (const auto& c : cases) {
    http::Response r = simulate(c.body, c.cameraId);
    EXPECT_EQ(r.status, c.status) << c.label;
    EXPECT_EQ(r.body, c.answer) << c.label;
  }
  EXPECT_EQ(stateFile(), before);
}

}  // namespace
}  // namespace lumakor
