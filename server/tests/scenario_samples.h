#pragma once

// Sample scenarios, events and cameras shared by the scenario tests.

#include <string>

#include "model/state.h"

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

}  // namespace lumakor::samples
