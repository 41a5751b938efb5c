#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json/writer.h"
#include "repository/repository.h"

namespace lumakor {

namespace {

constexpr std::string_view kRecordingSettingsAction = "camera.recording_settings";

// FNV-1a over 64 bits: enough to tell apart the versions of one camera's
// settings, which is all a tag has to do; it guards against overwriting by
// mistake, not against a client that forges a collision.
std::uint64_t digest(std::string_view text) {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffsetBasis;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= kPrime;
  }
  return hash;
}

// tagOf is the entity tag of settings written as `text`: strong, because
// equal texts give byte-identical settings answers.
std::string tagOf(std::string_view text) {
  char tag[19];
  std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(digest(text)));
  return tag;
}

}  // namespace

std::string Repository::recordingSettingsTag(const RecordingSettings& settings) {
  return tagOf(json::toJson(settings));
}

Status Repository::saveRecordingSettings(const std::string& cameraId, const RecordingSettings& settings,
                                         const ExpectedTags& ifMatch) {
  return update([&](State& state) -> Status {
    // Search through a const view: the camera list is only copied for a real change.
    std::span<const Camera> cameras = std::as_const(state.cameras).items();
    auto camera = std::find_if(cameras.begin(), cameras.end(), [&](const Camera& c) { return c.id == cameraId; });
    if (camera == cameras.end()) return Error::notFound();

    // Settings compare by their JSON text, so a camera that never had
    // settings and one that stores the defaults count as the same, and
    // have the same tag.
    std::string before = json::toJson(camera->recordingSettings.value_or(defaultRecordingSettings()));
    // The client's precondition is checked here, under the update's lock,
    // so no other save can come between the check and this one.
    if (!admits(ifMatch, tagOf(before))) return Error::preconditionFailed();
    std::string after = json::toJson(settings);
    if (before == after) return {};

    state.cameras[static_cast<std::size_t>(camera - cameras.begin())].recordingSettings = settings;
    state.audit.push_back(audit(kRecordingSettingsAction, cameraId, before, after));
    return {};
  });
}

}  // namespace lumakor
