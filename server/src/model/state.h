#pragma once

// The records of the state file. Each record is a plain value with public
// members named by their JSON keys, declared in the order in which they are
// written, and lists its JSON fields once in jsonFields().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "json/fields.h"
#include "support/list.h"

namespace lumakor {

using json::field;
using json::omitEmpty;

class EventDigest;  // domain/event_digest.h

// Derived holds what is computed from the other members of a record, so that
// readers need not compute it again. It is no part of the record's value:
// it is never written to JSON, and two records never differ by it.
template <class T>
struct Derived {
  std::shared_ptr<const T> value;

  friend bool operator==(const Derived&, const Derived&) { return true; }
};

struct Site {
  std::string id;
  std::string name;
  std::string location;
  std::int64_t cameraCount = 0;  // stored, not computed: raised when a camera is created here

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &Site::id), field("name", &Site::name), field("location", &Site::location),
                      field("cameraCount", &Site::cameraCount)};
  }
  bool operator==(const Site&) const = default;
};

// A vertex in units of the picture's width and height (0 to 1 covers it).
struct MotionPoint {
  double x = 0;
  double y = 0;

  static constexpr auto jsonFields() { return std::tuple{field("x", &MotionPoint::x), field("y", &MotionPoint::y)}; }
  bool operator==(const MotionPoint&) const = default;
};

struct MotionZone {
  std::string id;
  std::string name;
  std::string kind;  // "include", "exclude" or "vegetation"
  List<MotionPoint> points;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &MotionZone::id), field("name", &MotionZone::name), field("kind", &MotionZone::kind),
                      field("points", &MotionZone::points)};
  }
  bool operator==(const MotionZone&) const = default;
};

struct RecordingSettings {
  std::int64_t version = 0;
  std::string mode;  // "off", "continuous" or "motion"
  std::int64_t sensitivity = 0;
  double minMotionPercent = 0;
  std::int64_t confirmationMs = 0;
  std::int64_t preRollSeconds = 0;
  std::int64_t postRollSeconds = 0;
  bool vegetationSuppression = false;
  bool objectsOverride = false;
  double objectConfidence = 0;
  List<MotionZone> zones;

  static constexpr auto jsonFields() {
    return std::tuple{field("version", &RecordingSettings::version),
                      field("mode", &RecordingSettings::mode),
                      field("sensitivity", &RecordingSettings::sensitivity),
                      field("minMotionPercent", &RecordingSettings::minMotionPercent),
                      field("confirmationMs", &RecordingSettings::confirmationMs),
                      field("preRollSeconds", &RecordingSettings::preRollSeconds),
                      field("postRollSeconds", &RecordingSettings::postRollSeconds),
                      field("vegetationSuppression", &RecordingSettings::vegetationSuppression),
                      field("objectsOverride", &RecordingSettings::objectsOverride),
                      field("objectConfidence", &RecordingSettings::objectConfidence),
                      field("zones", &RecordingSettings::zones)};
  }
  bool operator==(const RecordingSettings&) const = default;
};

// defaultRecordingSettings returns a fresh record with the default values and
// a set, empty zone list (written `[]`).
RecordingSettings defaultRecordingSettings();

struct Camera {
  std::string id;
  std::string siteId;
  std::string name;
  std::string zone;
  std::string status;  // "demo" when seeded, "needs_configuration" when created through the API
  std::string resolution;
  bool recording = false;
  std::optional<RecordingSettings> recordingSettings;  // absent until saved

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &Camera::id),
                      field("siteId", &Camera::siteId),
                      field("name", &Camera::name),
                      field("zone", &Camera::zone),
                      field("status", &Camera::status),
                      field("resolution", &Camera::resolution),
                      field("recording", &Camera::recording),
                      omitEmpty("recordingSettings", &Camera::recordingSettings)};
  }
  bool operator==(const Camera&) const = default;
};

struct Person {
  std::string id;
  std::string name;
  std::string role;
  std::string department;
  std::string consentStatus;
  bool biometricsEnrolled = false;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &Person::id),
                      field("name", &Person::name),
                      field("role", &Person::role),
                      field("department", &Person::department),
                      field("consentStatus", &Person::consentStatus),
                      field("biometricsEnrolled", &Person::biometricsEnrolled)};
  }
  bool operator==(const Person&) const = default;
};

struct Event {
  std::string id;
  std::string siteId;
  std::string cameraId;
  std::string personId;
  std::string type;        // "entry", "exit", "face_match" or "line_crossing"
  std::string occurredAt;  // RFC 3339 with seconds and a numeric offset
  std::optional<double> confidence;
  std::string reviewStatus;  // "pending", "confirmed" or "dismissed"
  std::string direction;     // "in" or "out", for line crossings
  std::string objectClass;   // "person" or "vehicle", for line crossings
  std::string title;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &Event::id),
                      field("siteId", &Event::siteId),
                      field("cameraId", &Event::cameraId),
                      omitEmpty("personId", &Event::personId),
                      field("type", &Event::type),
                      field("occurredAt", &Event::occurredAt),
                      omitEmpty("confidence", &Event::confidence),
                      field("reviewStatus", &Event::reviewStatus),
                      omitEmpty("direction", &Event::direction),
                      omitEmpty("objectClass", &Event::objectClass),
                      field("title", &Event::title)};
  }
  bool operator==(const Event&) const = default;
};

struct AuditEntry {
  std::string id;
  std::string at;
  std::string actor;
  std::string action;
  std::string targetId;
  std::string before;
  std::string after;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &AuditEntry::id),
                      field("at", &AuditEntry::at),
                      field("actor", &AuditEntry::actor),
                      field("action", &AuditEntry::action),
                      field("targetId", &AuditEntry::targetId),
                      omitEmpty("before", &AuditEntry::before),
                      omitEmpty("after", &AuditEntry::after)};
  }
  bool operator==(const AuditEntry&) const = default;
};

struct ScenarioTrigger {
  std::string mode;  // "any" or "sequence"
  List<std::string> eventTypes;
  std::int64_t withinSeconds = 0;

  static constexpr auto jsonFields() {
    return std::tuple{field("mode", &ScenarioTrigger::mode), field("eventTypes", &ScenarioTrigger::eventTypes),
                      field("withinSeconds", &ScenarioTrigger::withinSeconds)};
  }
  bool operator==(const ScenarioTrigger&) const = default;
};

struct ScenarioSchedule {
  bool enabled = false;
  List<std::int64_t> days;  // 0 Sunday ... 6 Saturday
  std::string start;        // HH:mm
  std::string end;          // HH:mm
  std::string timezone;     // IANA zone name

  static constexpr auto jsonFields() {
    return std::tuple{field("enabled", &ScenarioSchedule::enabled), field("days", &ScenarioSchedule::days),
                      field("start", &ScenarioSchedule::start), field("end", &ScenarioSchedule::end),
                      field("timezone", &ScenarioSchedule::timezone)};
  }
  bool operator==(const ScenarioSchedule&) const = default;
};

struct ScenarioConditions {
  double minConfidence = 0;
  double minDurationSeconds = 0;
  List<std::string> plateNumbers;
  ScenarioSchedule schedule;

  static constexpr auto jsonFields() {
    return std::tuple{field("minConfidence", &ScenarioConditions::minConfidence),
                      field("minDurationSeconds", &ScenarioConditions::minDurationSeconds),
                      field("plateNumbers", &ScenarioConditions::plateNumbers),
                      field("schedule", &ScenarioConditions::schedule)};
  }
  bool operator==(const ScenarioConditions&) const = default;
};

struct ScenarioAction {
  std::string id;
  std::string type;
  std::string target;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &ScenarioAction::id), field("type", &ScenarioAction::type),
                      field("target", &ScenarioAction::target)};
  }
  bool operator==(const ScenarioAction&) const = default;
};

struct Scenario {
  std::string id;
  std::int64_t revision = 0;
  std::string name;
  std::string description;
  bool enabled = false;
  std::string cameraId;
  std::string zone;
  std::string objectId;
  ScenarioTrigger trigger;
  ScenarioConditions conditions;
  List<ScenarioAction> actions;
  std::int64_t cooldownSeconds = 0;
  bool requireReview = false;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &Scenario::id),
                      field("revision", &Scenario::revision),
                      field("name", &Scenario::name),
                      field("description", &Scenario::description),
                      field("enabled", &Scenario::enabled),
                      field("cameraId", &Scenario::cameraId),
                      field("zone", &Scenario::zone),
                      field("objectId", &Scenario::objectId),
                      field("trigger", &Scenario::trigger),
                      field("conditions", &Scenario::conditions),
                      field("actions", &Scenario::actions),
                      field("cooldownSeconds", &Scenario::cooldownSeconds),
                      field("requireReview", &Scenario::requireReview)};
  }
  bool operator==(const Scenario&) const = default;
};

// A test event supplied to a simulation.
struct ScenarioEvent {
  std::string id;
  std::string type;
  std::string cameraId;
  std::string zone;
  std::string objectId;
  std::string trackId;
  std::string occurredAt;
  double confidence = 0;
  double durationSeconds = 0;
  std::string plate;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &ScenarioEvent::id),
                      field("type", &ScenarioEvent::type),
                      field("cameraId", &ScenarioEvent::cameraId),
                      field("zone", &ScenarioEvent::zone),
                      field("objectId", &ScenarioEvent::objectId),
                      field("trackId", &ScenarioEvent::trackId),
                      field("occurredAt", &ScenarioEvent::occurredAt),
                      field("confidence", &ScenarioEvent::confidence),
                      field("durationSeconds", &ScenarioEvent::durationSeconds),
                      omitEmpty("plate", &ScenarioEvent::plate)};
  }
  bool operator==(const ScenarioEvent&) const = default;
};

struct ScenarioPlannedAction {
  std::string id;
  std::string type;
  std::string target;
  std::string status;  // "simulated", "awaiting_review" or "suppressed"

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &ScenarioPlannedAction::id), field("type", &ScenarioPlannedAction::type),
                      field("target", &ScenarioPlannedAction::target), field("status", &ScenarioPlannedAction::status)};
  }
  bool operator==(const ScenarioPlannedAction&) const = default;
};

// The stored result of one simulation.
struct ScenarioRun {
  std::string id;
  std::string scenarioId;
  std::string scenarioName;
  std::int64_t revision = 0;
  std::string createdAt;
  std::string cameraId;
  bool matched = false;
  std::string matchedAt;
  List<std::string> matchedEventIds;
  std::string disposition;  // "inactive", "no_match", "cooldown", "review_required" or "planned"
  List<std::string> reasons;
  List<ScenarioPlannedAction> actions;
  bool simulated = false;
  Scenario scenarioSnapshot;
  List<ScenarioEvent> inputEvents;

  static constexpr auto jsonFields() {
    return std::tuple{field("id", &ScenarioRun::id),
                      field("scenarioId", &ScenarioRun::scenarioId),
                      field("scenarioName", &ScenarioRun::scenarioName),
                      field("revision", &ScenarioRun::revision),
                      field("createdAt", &ScenarioRun::createdAt),
                      field("cameraId", &ScenarioRun::cameraId),
                      field("matched", &ScenarioRun::matched),
                      omitEmpty("matchedAt", &ScenarioRun::matchedAt),
                      field("matchedEventIds", &ScenarioRun::matchedEventIds),
                      field("disposition", &ScenarioRun::disposition),
                      field("reasons", &ScenarioRun::reasons),
                      field("actions", &ScenarioRun::actions),
                      field("simulated", &ScenarioRun::simulated),
                      field("scenarioSnapshot", &ScenarioRun::scenarioSnapshot),
                      field("inputEvents", &ScenarioRun::inputEvents)};
  }
  bool operator==(const ScenarioRun&) const = default;
};

// The last-match marker of a scenario.
struct ScenarioCursor {
  std::string scenarioId;
  std::int64_t revision = 0;
  std::string cameraId;
  std::string matchedAt;

  static constexpr auto jsonFields() {
    return std::tuple{field("scenarioId", &ScenarioCursor::scenarioId), field("revision", &ScenarioCursor::revision),
                      field("cameraId", &ScenarioCursor::cameraId), field("matchedAt", &ScenarioCursor::matchedAt)};
  }
  bool operator==(const ScenarioCursor&) const = default;
};

// State is all data of the demo: what the state file holds.
struct State {
  std::int64_t version = 0;
  std::string mode;
  List<Site> sites;
  List<Camera> cameras;
  List<Person> people;
  List<Event> events;
  List<AuditEntry> audit;
  List<Scenario> scenarios;
  List<Scenario> archivedScenarios;
  List<ScenarioRun> scenarioRuns;
  List<ScenarioCursor> scenarioCursors;
  // What the reports derive from the events, cameras and sites, built when
  // the repository installs a state (copies carry it along). Reports use it
  // only while it describes these very lists.
  Derived<EventDigest> eventDigest;

  static constexpr auto jsonFields() {
    return std::tuple{field("version", &State::version),
                      field("mode", &State::mode),
                      field("sites", &State::sites),
                      field("cameras", &State::cameras),
                      field("people", &State::people),
                      field("events", &State::events),
                      field("audit", &State::audit),
                      omitEmpty("scenarios", &State::scenarios),
                      omitEmpty("archivedScenarios", &State::archivedScenarios),
                      omitEmpty("scenarioRuns", &State::scenarioRuns),
                      omitEmpty("scenarioCursors", &State::scenarioCursors)};
  }
  bool operator==(const State&) const = default;
};

// cloneState returns a copy of `state` that is exactly what writing it as
// JSON and reading it back gives: lists that are omitted when empty and have
// no elements come back never set; `null` lists stay never set and `[]` lists
// stay set; optional records are copied or stay absent.
State cloneState(const State& state);

}  // namespace lumakor
