// The dashboard view and the operator commands: review an event, register a
// person, register a camera.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "api/application.h"
#include "api/site_scope.h"
#include "domain/attendance.h"
#include "domain/event_digest.h"
#include "domain/traffic.h"
#include "http/respond.h"
#include "model/capabilities.h"
#include "model/limits.h"
#include "repository/repository.h"
#include "text/text.h"
#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

using json::field;

// The fixed demo clock that the dashboard shows as "now".
constexpr std::string_view kFictionNotice =
    "Все люди, события и площадки вымышлены. Видеопотоки и биометрия не подключены.";

// Shown for a camera registered without a resolution.
constexpr std::string_view kUnsetResolution = "Не настроено";

// The answer of GET /api/v1/bootstrap.
struct BootstrapView {
  std::string asOf;
  Attendance attendance;
  List<Camera> cameras;
  List<Capability> capabilities;
  std::string date;
  List<Event> events;
  std::string generatedAt;
  std::string mode;
  std::string notice;
  List<Person> people;
  List<Site> sites;
  std::string timezone;
  Traffic traffic;

  static constexpr auto jsonFields() {
    return std::tuple{field("asOf", &BootstrapView::asOf),
                      field("attendance", &BootstrapView::attendance),
                      field("cameras", &BootstrapView::cameras),
                      field("capabilities", &BootstrapView::capabilities),
                      field("date", &BootstrapView::date),
                      field("events", &BootstrapView::events),
                      field("generatedAt", &BootstrapView::generatedAt),
                      field("mode", &BootstrapView::mode),
                      field("notice", &BootstrapView::notice),
                      field("people", &BootstrapView::people),
                      field("sites", &BootstrapView::sites),
                      field("timezone", &BootstrapView::timezone),
                      field("traffic", &BootstrapView::traffic)};
  }
};
static_assert(json::keysAscending<BootstrapView>());

struct ReviewBody {
  std::string decision;
  static constexpr auto jsonFields() { return std::tuple{field("decision", &ReviewBody::decision)}; }
};

// The answer of a review: the event as stored and the day's attendance after it.
struct ReviewAnswer {
  Attendance attendance;
  Event event;
  static constexpr auto jsonFields() {
    return std::tuple{field("attendance", &ReviewAnswer::attendance), field("event", &ReviewAnswer::event)};
  }
};
static_assert(json::keysAscending<ReviewAnswer>());

// The answer of a review whose If-Match no longer holds: the error envelope
// beside the event as it is now, with the decision another client made.
struct ReviewConflict {
  http::ErrorDetail error;
  Event event;
  static constexpr auto jsonFields() {
    return std::tuple{field("error", &ReviewConflict::error), field("event", &ReviewConflict::event)};
  }
};
static_assert(json::keysAscending<ReviewConflict>());

struct PersonBody {
  std::string name;
  std::string role;
  std::string department;
  static constexpr auto jsonFields() {
    return std::tuple{field("name", &PersonBody::name), field("role", &PersonBody::role),
                      field("department", &PersonBody::department)};
  }
};

struct CameraBody {
  std::string name;
  std::string siteId;
  std::string zone;
  std::string resolution;
  static constexpr auto jsonFields() {
    return std::tuple{field("name", &CameraBody::name), field("siteId", &CameraBody::siteId),
                      field("zone", &CameraBody::zone), field("resolution", &CameraBody::resolution)};
  }
};

// How one command answers the failures of its repository operation: a
// missing record has an answer of its own where the command names one;
// everything else could not be saved.
struct CommandFailures {
  http::Response (*notFound)();  // nullptr: a missing record is a save failure too
  std::string_view saveMessage;
};

constexpr CommandFailures kReviewFailures{[] { return http::fail(404, "event_not_found", "Event not found"); },
                                          "Could not save the operation"};
constexpr CommandFailures kPersonFailures{nullptr, "Could not save the person"};
constexpr CommandFailures kCameraFailures{&http::siteNotFound, "Could not save the camera"};

http::Response commandFailure(const Error& error, const CommandFailures& failures) {
  if (error.is(ErrorKind::notFound) && failures.notFound != nullptr) return failures.notFound();
  return http::fail(500, "persistence_failed", failures.saveMessage);
}

// reviewChanged answers a review refused by its If-Match: 412 with the event
// as it is now and its tag. Events are never removed, so it is still there.
http::Response reviewChanged(const Repository& repo, const std::string& id) {
  std::shared_ptr<const State> snapshot = repo.snapshot();
  for (const Event& event : snapshot->events.items()) {
    if (event.id != id) continue;
    http::Response response =
        http::respond(412, ReviewConflict{{"review_changed", "The event was reviewed since it was read"}, event});
    response.headers.set("ETag", Repository::reviewTag(event));
    return response;
  }
  return kReviewFailures.notFound();
}

std::string trimmed(std::string_view value) { return std::string(text::trimSpace(value)); }

// expectedBootstrapSize is a generous estimate of the bootstrap answer's
// length from its list sizes. On a large state the answer runs to megabytes,
// and writing it into a buffer that grows step by step copies it several
// times; an estimate a little too large costs only memory.
std::size_t expectedBootstrapSize(const BootstrapView& answer) {
  constexpr std::size_t kPerCamera = 512, kPerPerson = 256, kPerAttendanceRow = 256, kPerEvent = 512;
  constexpr std::size_t kFixedParts = 8192;  // capabilities, traffic, sites and the scalars
  return kFixedParts + kPerCamera * answer.cameras.size() + kPerPerson * answer.people.size() +
         kPerAttendanceRow * answer.attendance.rows.size() + kPerEvent * answer.events.size();
}

// bootstrapBody builds the bootstrap answer for `snapshot` seen from the
// site the request names; not found when there is no such site.
Result<http::PreparedBody> bootstrapBody(const http::Request& request, const State& snapshot) {
  State view;
  if (http::scopedState(request, snapshot, view)) return Error::notFound();

  BootstrapView answer;
  answer.asOf = kDemoClock;
  // Attendance decides site membership from every event, so it gets the whole state.
  answer.attendance = attendanceForSite(snapshot, kDemoDay, http::requestedSiteID(request));
  answer.cameras = view.cameras;
  answer.capabilities = capabilities();
  answer.date = kDemoDay;
  // A view with the state's own events shares the feed its digest holds.
  const EventDigest* digest = EventDigest::of(view);
  answer.events = digest != nullptr ? digest->feed() : withoutLineCrossings(view.events);
  answer.generatedAt = nowUtcSeconds();
  answer.mode = "demo";
  answer.notice = kFictionNotice;
  answer.people = snapshot.people;
  answer.sites = snapshot.sites;
  answer.timezone = kDemoZoneName;
  answer.traffic = trafficFor(view, kDemoDay);
  return http::splitAtClock(http::respond(200, answer, expectedBootstrapSize(answer)).body, "generatedAt");
}

}  // namespace

std::optional<http::Response> application::bootstrap(const http::Request& request, http::Building building) const {
  // One snapshot for the whole answer, so its parts agree with each other.
  std::shared_ptr<const State> snapshot = repo.snapshot();
  const std::string siteID = http::requestedSiteID(request);
  if (!http::knownSite(*snapshot, siteID)) return http::siteNotFound();
  auto body =
      prepared.get(repo, snapshot, "bootstrap " + siteID, building, [&] { return bootstrapBody(request, *snapshot); });
  if (!body.ok()) return http::siteNotFound();
  if (!body.value()) return std::nullopt;
  return http::respondPrepared(200, std::move(body).value(), nowUtcSeconds());
}

http::Response application::review(const http::Request& request, Repository& store) const {
  ReviewBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  // The decision is checked before the event is looked up.
  if (body.decision != "confirm" && body.decision != "dismiss") {
    return http::fail(400, "invalid_decision", "Decision must be confirm or dismiss");
  }
  const std::string id = request.pathValue("id");
  Result<Event> reviewed = store.review(id, body.decision, http::ifMatchTags(request));
  if (!reviewed.ok() && reviewed.error().is(ErrorKind::preconditionFailed)) return reviewChanged(repo, id);
  if (!reviewed.ok()) return commandFailure(reviewed.error(), kReviewFailures);

  std::shared_ptr<const State> snapshot = store.snapshot();
  const std::string tag = Repository::reviewTag(reviewed.value());
  http::Response response =
      http::respond(200, ReviewAnswer{attendanceFor(*snapshot, kDemoDay), std::move(reviewed).value()});
  response.headers.set("ETag", tag);
  return response;
}

http::Response application::createPerson(const http::Request& request, Repository& store) const {
  PersonBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  Person person;
  person.name = trimmed(body.name);
  person.role = trimmed(body.role);
  person.department = trimmed(body.department);
  if (!limits::validText(person.name, limits::kPersonName) || !limits::validText(person.role, limits::kPersonRole) ||
      !limits::validText(person.department, limits::kPersonDepartment)) {
    return http::fail(400, "invalid_person", "Name (2–100) and department (1–80) are required; role max 80 characters");
  }
  Result<Person> created = store.addPerson(person);
  if (!created.ok()) return commandFailure(created.error(), kPersonFailures);
  return http::respond(201, created.value());
}

http::Response application::createCamera(const http::Request& request, Repository& store) const {
  CameraBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  Camera camera;
  camera.siteId = body.siteId;  // as sent: a site id is matched exactly
  camera.name = trimmed(body.name);
  camera.zone = trimmed(body.zone);
  camera.resolution = trimmed(body.resolution);
  if (!limits::validText(camera.name, limits::kCameraName) || !limits::validText(camera.zone, limits::kCameraZone) ||
      !limits::validText(camera.resolution, limits::kCameraResolution)) {
    return http::fail(400, "invalid_camera", "Name (2–100) and zone (1–80) are required; resolution max 40 characters");
  }
  if (camera.resolution.empty()) camera.resolution = kUnsetResolution;
  Result<Camera> created = store.addCamera(camera);
  if (!created.ok()) return commandFailure(created.error(), kCameraFailures);
  return http::respond(201, created.value());
}

}  // namespace lumakor
