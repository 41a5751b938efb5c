// The operator commands: review an event, register a person, register a
// camera. Each is one update and leaves one audit entry when it changes data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/limits.h"
#include "repository/repository.h"
#include "support/counter.h"
#include "support/random.h"

namespace lumakor {

namespace {

// indexOf returns the position of the first record with `id`, or npos.
template <class T>
std::size_t indexOf(const List<T>& list, std::string_view id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return i;
  }
  return std::string::npos;
}

}  // namespace

std::string Repository::reviewTag(const Event& event) {
  std::string tag;
  tag.reserve(event.reviewStatus.size() + 2);
  tag += '"';
  tag += event.reviewStatus;
  tag += '"';
  return tag;
}

Result<Event> Repository::review(const std::string& id, const std::string& decision, const ExpectedTags& ifMatch) {
  std::string status;
  if (decision == "confirm") {
    status = "confirmed";
  } else if (decision == "dismiss") {
    status = "dismissed";
  } else {
    return Error::invalidInput("invalid review decision");
  }
  Event reviewed;
  Status outcome = update([&](State& state) -> Status {
    std::size_t at = indexOf(state.events, id);
    if (at == std::string::npos) return Error::notFound();
    const Event& event = std::as_const(state.events)[at];
    // Checked inside the update: the decision applies to the review the client saw, or not at all.
    if (!admits(ifMatch, reviewTag(event))) return Error::preconditionFailed();
    // Asking for the status the event already has changes nothing and is not audited.
    if (event.reviewStatus != status) {
      std::string before = event.reviewStatus;
      takeSpareEvents(state);
      state.events[at].reviewStatus = status;
      state.audit.push_back(audit("event.review", id, before, status));
    }
    reviewed = std::as_const(state.events)[at];
    return {};
  });
  if (!outcome.ok()) return outcome.error();
  return reviewed;
}

Result<Person> Repository::addPerson(const Person& input) {
  // Not const: the answer takes it over once the change is made, so that
  // nothing is copied (or can fail) after the change is on disk.
  Person person{.id = newID("person-"),
                .name = input.name,
                .role = input.role,
                .department = input.department,
                .consentStatus = "not_collected",
                .biometricsEnrolled = false};
  Status outcome = update([&](State& state) -> Status {
    if (state.people.size() >= limits::kMaxPeople) return Error::other("demo people limit reached");
    state.people.push_back(person);
    state.audit.push_back(audit("person.create", person.id, "", "registered_without_biometrics"));
    return {};
  });
  if (!outcome.ok()) return outcome.error();
  return person;
}

Result<Camera> Repository::addCamera(const Camera& input) {
  // New cameras have no recording settings until they are saved.
  Camera camera{.id = newID("camera-"),
                .siteId = input.siteId,
                .name = input.name,
                .zone = input.zone,
                .status = "needs_configuration",
                .resolution = input.resolution,
                .recording = false};
  Status outcome = update([&](State& state) -> Status {
    if (state.cameras.size() >= limits::kMaxCameras) return Error::other("demo camera limit reached");
    std::size_t site = indexOf(state.sites, camera.siteId);
    if (site == std::string::npos) return Error::notFound();
    std::optional<std::int64_t> count = nextCount(state.sites[site].cameraCount);
    if (!count) return Error::other("site camera count limit reached");
    state.sites[site].cameraCount = *count;
    state.cameras.push_back(camera);
    state.audit.push_back(audit("camera.create", camera.id, "", "needs_configuration"));
    return {};
  });
  if (!outcome.ok()) return outcome.error();
  return camera;
}

}  // namespace lumakor
