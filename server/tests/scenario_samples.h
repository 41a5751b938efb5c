#pragma once

// Sample scenarios, events and cameras shared by the scenario tests.

#include <memory>
#include <string>

#include "json/writer.h"
#include "model/state.h"
#include "repository/repository.h"
#include "temp_dir.h"

namespace lumakor::samples {

// The cameras the samples refer to: "cam-1" and "cam-2" of one site.
inline List<Camera> cameras() {
  List<Camera> list;
  list.push_back({.id = "cam-1", .siteId = "site-1", .name = "Вход", .zone = "Входная группа"});
  list.push_back({.id = "cam-2", .siteId = "site-1", .name = "Склад", .zone = "Склад"});
  return list;
}

// A valid "any" scenario on cam-1: smoke, one alarm, no schedule, a pause of 60 s.
inline Scenario scenario() {
  Scenario s;
  s.name = "Дым в холле";
  s.enabled = true;
  s.cameraId = "cam-1";
  s.trigger = {.mode = "any", .eventTypes = {"smoke"}, .withinSeconds = 30};
  s.conditions.minConfidence = 0.5;
  s.conditions.schedule = {
      .enabled = false, .days = {}, .start = "00:00", .end = "00:00", .timezone = "Asia/Vladivostok"};
  s.actions = {{.id = "action-1", .type = "alarm", .target = "control-room"}};
  s.cooldownSeconds = 60;
  return s;
}

// A valid test event on cam-1 that `scenario()` accepts.
inline ScenarioEvent event(std::string id, std::string occurredAt = "2026-10-24T10:00:00+10:00") {
  ScenarioEvent e;
  e.id = std::move(id);
  e.type = "smoke";
  e.cameraId = "cam-1";
  e.occurredAt = std::move(occurredAt);
  e.confidence = 0.9;
  e.durationSeconds = 5;
  return e;
}

// refusal returns the message of a scenario validation error, "" for
// success, and a marked text for an error of any other kind.
inline std::string refusal(const Status& status) {
  if (status.ok()) return "";
  if (!status.error().is(ErrorKind::scenarioValidation)) return "(not a validation error) " + status.error().message();
  return status.error().message();
}

// A demo state with the sample cameras and no scenario data.
inline State state() {
  State s;
  s.version = 1;
  s.mode = "demo";
  s.cameras = cameras();
  s.audit = List<AuditEntry>::emptyList();
  return s;
}

// StoredState is a repository opened on a private state file that first
// holds `initial`.
class StoredState {
 public:
  explicit StoredState(const State& initial = state()) {
    testing::writeFile(path(), json::toIndentedJson(initial));
    auto opened = Repository::open(path());
    if (!opened.ok()) ADD_FAILURE() << opened.error().message();
    if (opened.ok()) repo_ = std::move(opened).value();
  }

  Repository& repo() { return *repo_; }
  [[nodiscard]] std::string path() const { return dir_.file("state.json"); }
  [[nodiscard]] std::string fileText() const { return testing::readFile(path()); }

 private:
  testing::TempDir dir_;
  std::unique_ptr<Repository> repo_;
};

}  // namespace lumakor::samples
