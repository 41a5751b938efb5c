#pragma once

// The rules every scenario must meet before it is stored, run or restored,
// and the small tests they share with the test-event checks.

#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "model/state.h"
#include "support/error.h"

namespace lumakor {

// kInvalidScenarioIdentity refuses an id or a revision out of range.
inline constexpr std::string_view kInvalidScenarioIdentity = "Недопустимые ID или версия сценария.";

// scenarioEvents lists the event types that scenarios and test events may use.
inline constexpr std::array<std::string_view, 11> scenarioEvents = {
    "smoke",          "fire",           "fight_candidate",    "license_plate",
    "person_running", "person_dancing", "person_near_object", "person_touching_object",
    "object_moved",   "object_removed", "suspected_theft"};

// scenarioTargets maps each action type to its only allowed target: a logical
// recipient name, never an address or a credential.
extern const std::map<std::string_view, std::string_view> scenarioTargets;

// isScenarioEvent: `type` is one of scenarioEvents.
bool isScenarioEvent(std::string_view type);

// validScenarioID: 1 to 80 characters, each an ASCII letter or digit, "-" or "_".
bool validScenarioID(std::string_view id);

// knownCamera: some camera of the list (of any site) has exactly this id.
bool knownCamera(const List<Camera>& cameras, std::string_view id);

// normalizePlate removes every white-space character and every "-" and maps
// the rest to simple upper case, so "а123вс 125" and "А123ВС-125" agree.
std::string normalizePlate(std::string_view plate);

// minuteOfDay reads "HH:mm" (exactly five characters, 00:00 to 23:59) as
// minutes since midnight.
std::optional<int> minuteOfDay(std::string_view value);

// validateScenario checks `s` against the scenario rules in their fixed order
// and reports the first that fails as invalidScenario with its message. It
// normalises `s` in place as it goes: names, description, zone and object id
// trimmed; the plate list normalised, without repeats, and set (`[]`) even
// when nothing was given. On a failure `s` may be partly normalised.
Status validateScenario(Scenario& s, const List<Camera>& cameras);

}  // namespace lumakor
