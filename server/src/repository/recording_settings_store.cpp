#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "json/writer.h"
#include "repository/repository.h"

namespace lumakor {

namespace {
constexpr std::string_view kRecordingSettingsAction = "camera.recording_settings";
}  // namespace

Status Repository::saveRecordingSettings(const std::string& cameraId, const RecordingSettings& settings) {
  return update([&](State& state) -> Status {
    // Search through a const view: the camera list is only copied for a real change.
    std::span<const Camera> cameras = std::as_const(state.cameras).items();
    auto camera = std::find_if(cameras.begin(), cameras.end(), [&](const Camera& c) { return c.id == cameraId; });
    if (camera == cameras.end()) return Error::notFound();

    // Settings compare by their JSON text, so a camera that never had
    // settings and one that stores the defaults count as the same.
    std::string before = json::toJson(camera->recordingSettings.value_or(defaultRecordingSettings()));
    std::string after = json::toJson(settings);
    if (before == after) return {};

    state.cameras[static_cast<std::size_t>(camera - cameras.begin())].recordingSettings = settings;
    state.audit.push_back(audit(kRecordingSettingsAction, cameraId, before, after));
    return {};
  });
}

}  // namespace lumakor
