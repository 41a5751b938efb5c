#include <optional>
#include <string>
#include <string_view>

#include "api/application.h"
#include "http/respond.h"
#include "motion/motion_decision.h"
#include "motion/recording_settings.h"
#include "repository/repository.h"

namespace lumakor {

namespace {

constexpr std::string_view kCameraNotFoundCode = "camera_not_found";
constexpr std::string_view kCameraNotFoundMessage = "Камера не найдена";
constexpr std::string_view kInvalidSettingsCode = "invalid_recording_settings";
constexpr std::string_view kSettingsRequiredMessage = "Настройки обязательны";
constexpr std::string_view kInvalidSampleCode = "invalid_motion_sample";
constexpr std::string_view kInvalidSampleMessage = "Неверные параметры тестового движения";
constexpr std::string_view kPersistenceFailedCode = "persistence_failed";
constexpr std::string_view kPersistenceFailedMessage = "Не удалось сохранить настройки";
constexpr std::string_view kSettingsChangedCode = "recording_settings_changed";
constexpr std::string_view kSettingsChangedMessage = "Настройки записи уже изменены: сохранение не выполнено";
// No camera is connected in the demo; every settings answer says so.
constexpr std::string_view kRuntimeNotConnected = "not_connected";

// SettingsAnswer is the answer of the settings read and save.
struct SettingsAnswer {
  std::string cameraId;
  bool recording = false;
  std::string runtime{kRuntimeNotConnected};
  RecordingSettings settings;

  static constexpr auto jsonFields() {
    return std::tuple{
        json::field("cameraId", &SettingsAnswer::cameraId), json::field("recording", &SettingsAnswer::recording),
        json::field("runtime", &SettingsAnswer::runtime), json::field("settings", &SettingsAnswer::settings)};
  }
};
static_assert(json::keysAscending<SettingsAnswer>());

// SettingsConflict is the answer of a save whose If-Match no longer holds:
// the error envelope beside the settings stored now, so that the client can
// compare its draft with them without another read.
struct SettingsConflict {
  http::ErrorDetail error;
  RecordingSettings settings;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("error", &SettingsConflict::error),
                      json::field("settings", &SettingsConflict::settings)};
  }
};
static_assert(json::keysAscending<SettingsConflict>());

// SimulationRequest is the body of a motion simulation: settings to try out
// (the stored ones when absent) and the sample to judge.
struct SimulationRequest {
  std::optional<RecordingSettings> settings;
  std::optional<MotionSample> sample;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("settings", &SimulationRequest::settings),
                      json::field("sample", &SimulationRequest::sample)};
  }
};

// cameraByID returns the first camera of `state` with the id, or nullptr.
const Camera* cameraByID(const State& state, std::string_view id) {
  for (const Camera& camera : state.cameras.items()) {
    if (camera.id == id) return &camera;
  }
  return nullptr;
}

// settingsFailure turns an error of this subsystem into its answer: a refused
// value is the client's fault, a missing record is the camera, anything else
// is the state file that could not be written.
http::Response settingsFailure(const Error& error) {
  switch (error.kind()) {
    case ErrorKind::invalidInput: return http::fail(400, kInvalidSettingsCode, error.message());
    case ErrorKind::notFound: return http::fail(404, kCameraNotFoundCode, kCameraNotFoundMessage);
    default: return http::fail(500, kPersistenceFailedCode, kPersistenceFailedMessage);
  }
}

RecordingSettings storedSettings(const Camera& camera) {
  return camera.recordingSettings.value_or(defaultRecordingSettings());
}

// tagged puts the entity tag of `settings` on a settings answer.
http::Response tagged(http::Response response, const RecordingSettings& settings) {
  response.headers.set("ETag", Repository::recordingSettingsTag(settings));
  return response;
}

}  // namespace

std::optional<http::Response> application::getRecordingSettings(const http::Request& request,
                                                                http::Building building) const {
  std::shared_ptr<const State> state = repo.snapshot();
  const Camera* camera = cameraByID(*state, request.pathValue("id"));
  if (!camera) return settingsFailure(Error::notFound());
  auto body =
      prepared.get(repo, state, "recording-settings " + camera->id, building, [&]() -> Result<http::PreparedBody> {
        return http::PreparedBody{
            .head =
                http::respond(200, SettingsAnswer{.cameraId = camera->id, .settings = storedSettings(*camera)}).body};
      });
  if (!body.value()) return std::nullopt;
  return tagged(http::respondPrepared(200, std::move(body).value()), storedSettings(*camera));
}

http::Response application::saveRecordingSettings(const http::Request& request, Repository& store) const {
  std::optional<RecordingSettings> settings;
  if (auto refusal = http::decode(request, settings)) return *refusal;
  if (!settings) return http::fail(400, kInvalidSettingsCode, kSettingsRequiredMessage);
  if (Status valid = validateRecordingSettings(*settings); !valid.ok()) return settingsFailure(valid.error());
  // Stored and returned settings always carry a zone list, `[]` at least.
  settings->zones.markSet();

  std::string cameraId = request.pathValue("id");
  Status saved = store.saveRecordingSettings(cameraId, *settings, http::ifMatchTags(request));
  if (!saved.ok() && saved.error().is(ErrorKind::preconditionFailed)) {
    // The settings stored now, read after the refused save: cameras are never
    // removed, and the tag sent with them is theirs.
    std::shared_ptr<const State> state = store.snapshot();
    const Camera* camera = cameraByID(*state, cameraId);
    if (!camera) return settingsFailure(Error::notFound());
    RecordingSettings stored = storedSettings(*camera);
    return tagged(
        http::respond(
            412, SettingsConflict{{std::string(kSettingsChangedCode), std::string(kSettingsChangedMessage)}, stored}),
        stored);
  }
  if (!saved.ok()) return settingsFailure(saved.error());
  return tagged(http::respond(200, SettingsAnswer{.cameraId = cameraId, .settings = *settings}), *settings);
}

http::Response application::simulateMotion(const http::Request& request) const {
  // The camera is looked for before the body is read: a missing camera
  // answers 404 whatever the body holds.
  std::shared_ptr<const State> state = repo.snapshot();
  const Camera* camera = cameraByID(*state, request.pathValue("id"));
  if (!camera) return settingsFailure(Error::notFound());

  SimulationRequest body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  // Unsaved settings may be tried out; the stored ones are checked just the same.
  RecordingSettings settings = body.settings ? *body.settings : storedSettings(*camera);
  if (Status valid = validateRecordingSettings(settings); !valid.ok()) return settingsFailure(valid.error());
  if (!body.sample || !validateMotionSample(*body.sample)) {
    return http::fail(400, kInvalidSampleCode, kInvalidSampleMessage);
  }
  return http::respond(200, motionDecision(settings, *body.sample));
}

}  // namespace lumakor
