// The scenario validator fed with decoded request bodies, against the seed
// state's cameras. A refusal is always a scenario validation error; an
// accepted scenario must be in its normalised form (texts trimmed, plates
// normalised, unique and set) and meet every rule, and validating it again,
// directly or after a trip through JSON, must accept it unchanged.

#include <algorithm>
#include <set>

#include "fuzz_check.h"
#include "http/respond.h"
#include "json/writer.h"
#include "model/state.h"
#include "scenario/validation.h"
#include "seed/seed.h"
#include "text/text.h"

using namespace lumakor;

namespace {

// Builds the seed state once per process, as a function-local static, and returns its cameras;
// every validation in this target checks camera ids against this one list.
const List<Camera>& seedCameras() {
  static const State seed = seedState();
  return seed.cameras;
}

bool trimmed(std::string_view value) { return text::trimSpace(value) == value; }

// Compares the accepted scenario s with the decoded input given, which the validator never saw, so
// each rule can be checked against what was asked.
void checkNormalised(const Scenario& given, const Scenario& s) {
  fuzz::check(s.name == text::trimSpace(given.name) && s.description == text::trimSpace(given.description) &&
                  s.zone == text::trimSpace(given.zone) && s.objectId == text::trimSpace(given.objectId),
              "texts were changed other than trimmed");
  fuzz::check(trimmed(s.name) && trimmed(s.description) && trimmed(s.zone) && trimmed(s.objectId),
              "an accepted text is not trimmed");
  fuzz::check(text::validText(s.name, 2, 100) && text::validText(s.description, 0, 600) &&
                  text::validText(s.zone, 0, 80) && text::validText(s.objectId, 0, 80),
              "an accepted text is out of bounds");
  fuzz::check(knownCamera(seedCameras(), s.cameraId), "accepted an unknown camera");

  const auto& plates = std::as_const(s.conditions.plateNumbers);
  fuzz::check(!plates.isNull(), "the accepted plate list is not set");
  fuzz::check(plates.size() <= 50, "too many plates accepted");
  // Holds views into the strings of plates; they stay valid because plates is not changed while
  // the loop runs.
  std::set<std::string_view> seen;
  for (const std::string& plate : plates) {
    fuzz::check(normalizePlate(plate) == plate, "an accepted plate is not normalised");
    fuzz::check(text::validText(plate, 1, 20), "an accepted plate is out of bounds");
    fuzz::check(seen.insert(plate).second, "an accepted plate repeats");
  }
  // Every given plate is kept, once, in the order of its first appearance.
  std::vector<std::string> expected;
  // Rebuilds the expected list from the input: each plate normalised, with later plates that
  // normalise to an earlier one dropped. For example, given [p, q, p] expects [normal(p),
  // normal(q)].
  for (const std::string& plate : std::as_const(given.conditions.plateNumbers)) {
    std::string normal = normalizePlate(plate);
    if (std::find(expected.begin(), expected.end(), normal) == expected.end()) expected.push_back(normal);
  }
  fuzz::check(std::equal(expected.begin(), expected.end(), plates.begin(), plates.end()), "plates lost or reordered");

  const auto& types = std::as_const(s.trigger.eventTypes);
  fuzz::check(!types.empty() && types.size() <= 8, "accepted a wrong number of event types");
  for (const std::string& type : types) fuzz::check(isScenarioEvent(type), "accepted an unknown event type");
  bool plateEvent = std::find(types.begin(), types.end(), "license_plate") != types.end();
  // An empty plate list passes with any event types; only a non-empty one needs "license_plate"
  // among them.
  fuzz::check(plates.empty() || plateEvent, "plates accepted without the plate event");

  const ScenarioSchedule& schedule = s.conditions.schedule;
  fuzz::check(minuteOfDay(schedule.start) && minuteOfDay(schedule.end), "accepted a schedule time that does not read");
  // The validator may only check that the schedule's times read as minutes of the day; it must not
  // change them.
  fuzz::check(schedule == given.conditions.schedule, "the schedule was rewritten");

  const auto& actions = std::as_const(s.actions);
  fuzz::check(!actions.empty() && actions.size() <= 8, "accepted a wrong number of actions");
  for (const ScenarioAction& action : actions) {
    // Each action type must appear in scenarioTargets and carry exactly the target mapped to it;
    // an unknown type fails as well.
    auto target = scenarioTargets.find(action.type);
    fuzz::check(target != scenarioTargets.end() && target->second == action.target, "accepted a foreign target");
    fuzz::check(validScenarioID(action.id), "accepted a bad action id");
  }
}

}  // namespace

LUMAKOR_FUZZ_TARGET(scenario_validation) {
  Scenario given;
  // A true result from decode means the body was refused, so only inputs that decode into a
  // Scenario reach the validator.
  if (http::decode(fuzz::jsonRequest(input), given)) return;

  // Validates a copy, because validation normalises in place and given must keep the raw input for
  // checkNormalised.
  Scenario s = given;
  Status status = validateScenario(s, seedCameras());
  if (!status.ok()) {
    fuzz::check(status.error().is(ErrorKind::scenarioValidation), "refused with an error of another kind");
    fuzz::check(!status.error().message().empty(), "refused without a message");
    return;
  }
  checkNormalised(given, s);

  // The accepted JSON is the reference: validating again and a JSON round trip must both reproduce
  // these exact bytes.
  std::string accepted = json::toJson(s);
  Scenario again = s;
  fuzz::check(validateScenario(again, seedCameras()).ok(), "a validated scenario is refused on revalidation");
  fuzz::check(json::toJson(again) == accepted, "revalidation changed the scenario");

  Scenario stored;
  // Encodes the accepted scenario as a request body and decodes it, the way a stored scenario
  // would come back in.
  fuzz::check(!http::decode(fuzz::jsonRequest(accepted), stored), "the validated scenario's JSON is refused");
  fuzz::check(validateScenario(stored, seedCameras()).ok(), "the validated scenario is refused after a JSON trip");
  fuzz::check(json::toJson(stored) == accepted, "the validated scenario changed on a JSON trip");
}
