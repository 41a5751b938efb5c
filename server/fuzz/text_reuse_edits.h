#pragma once

// Random edits of a state, each followed by a write through the state
// file's text reuse (json::TextReuse) that must give the very bytes of a
// fresh write. A string of bytes drives it: its first two bytes seed the
// first state, the rest choose the edits, so the fuzz target text_reuse,
// its kept inputs and the randomized unit test run the same edits.
//
// The edits are those the reuse must see through: an element changed,
// replaced by an equal but distinct copy, removed, swapped, inserted or
// appended (alone or as a changed copy of another), a list copied whole into
// new storage or cut short, an older state written again. Lists hold 60 to
// 70 elements, about TextReuse::kMinElements, so edits take them across it;
// long lists also stand inside elements (a zone's points, a run's input
// events) under keys that several of them share. Values come from small
// pools, so that equal values in distinct objects are common, and the
// numbers hold both zeros, which compare equal and are written apart.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/writer.h"
#include "model/state.h"

namespace lumakor::fuzz {

// EditScript hands out choices from a string of bytes, and 0 once they are used up.
class EditScript {
 public:
  explicit EditScript(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] bool done() const { return at_ >= bytes_.size(); }

  // below returns a choice from 0 to n - 1 (0 when n is 0).
  std::size_t below(std::size_t n) {
    const std::size_t byte = at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0;
    return n == 0 ? 0 : byte % n;
  }
  bool coin() { return below(2) == 1; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

namespace edits {

// Numbers, half of them zeros, which compare equal and are written apart
// (0 and -0); others written in an exponent form or apart in the last digit.
inline double number(EditScript& s) {
  static constexpr double kNumbers[] = {0.0, -0.0, 0.0, -0.0, 0.5, 1e-7, 0.3, 0.30000000000000004};
  return kNumbers[s.below(std::size(kNumbers))];
}

// Texts, each a new string, one empty (left out where it is omitEmpty) and
// some escaped when written.
inline std::string text(EditScript& s) {
  static constexpr std::string_view kTexts[] = {"", "a", "b", "<b>", "Имя"};
  return std::string(kTexts[s.below(std::size(kTexts))]);
}

inline std::string id(std::string_view prefix, std::size_t serial) {
  return std::string(prefix) + std::to_string(serial);
}

// Element says how to make and how to change an element of each list type.
template <class T>
struct Element;

template <class T>
void editList(List<T>& list, EditScript& s, std::size_t& serial);

// longList fills a set list with 60 to 70 new elements.
template <class T>
List<T> longList(EditScript& s, std::size_t& serial) {
  List<T> list = List<T>::emptyList();
  for (std::size_t i = 0, n = 60 + s.below(11); i < n; ++i) list.push_back(Element<T>::make(s, serial));
  return list;
}

template <>
struct Element<Person> {
  static Person make(EditScript& s, std::size_t& serial) {
    return Person{.id = id("person-", serial++), .name = text(s), .role = text(s), .biometricsEnrolled = s.coin()};
  }
  static void change(Person& person, EditScript& s, std::size_t&) {
    switch (s.below(3)) {
      case 0: person.name = text(s); break;
      case 1: person.role = text(s); break;
      default: person.biometricsEnrolled = !person.biometricsEnrolled; break;
    }
  }
};

template <>
struct Element<Event> {
  static std::optional<double> confidence(EditScript& s) {
    if (s.below(4) == 0) return std::nullopt;
    return number(s);
  }
  static Event make(EditScript& s, std::size_t& serial) {
    return Event{.id = id("event-", serial++),
                 .personId = text(s),
                 .confidence = confidence(s),
                 .reviewStatus = text(s),
                 .title = text(s)};
  }
  static void change(Event& event, EditScript& s, std::size_t&) {
    switch (s.below(5)) {
      case 0:
      case 1: event.confidence = confidence(s); break;
      case 2: event.reviewStatus = text(s); break;
      case 3: event.personId = text(s); break;
      default: event.title = text(s); break;
    }
  }
};

template <>
struct Element<MotionPoint> {
  static MotionPoint make(EditScript& s, std::size_t&) { return MotionPoint{number(s), number(s)}; }
  static void change(MotionPoint& point, EditScript& s, std::size_t&) { (s.coin() ? point.x : point.y) = number(s); }
};

template <>
struct Element<Camera> {
  // One camera in eight has a zone of 60 to 70 points; some others a short one.
  static Camera make(EditScript& s, std::size_t& serial) {
    const std::size_t n = serial++;
    Camera camera{.id = id("camera-", n), .name = text(s), .recording = s.coin()};
    if (n % 8 == 0 || s.below(3) == 0) {
      RecordingSettings settings{.minMotionPercent = number(s), .objectConfidence = number(s)};
      MotionZone zone{.id = id("zone-", n), .kind = "include"};
      if (n % 8 == 0) {
        zone.points = longList<MotionPoint>(s, serial);
      } else {
        zone.points = {Element<MotionPoint>::make(s, serial), Element<MotionPoint>::make(s, serial)};
      }
      settings.zones = {std::move(zone)};
      camera.recordingSettings = std::move(settings);
    }
    return camera;
  }
  static void change(Camera& camera, EditScript& s, std::size_t& serial) {
    switch (camera.recordingSettings ? s.below(6) : s.below(2)) {
      case 0: camera.name = text(s); break;
      case 1: camera.recording = !camera.recording; break;
      case 2: camera.recordingSettings->minMotionPercent = number(s); break;
      case 3: camera.recordingSettings->objectConfidence = number(s); break;
      default:
        if (!camera.recordingSettings->zones.empty()) editList(camera.recordingSettings->zones[0].points, s, serial);
        break;
    }
  }
};

template <>
struct Element<AuditEntry> {
  static AuditEntry make(EditScript& s, std::size_t& serial) {
    return AuditEntry{.id = id("audit-", serial++), .action = text(s), .before = text(s), .after = text(s)};
  }
  static void change(AuditEntry& entry, EditScript& s, std::size_t&) {
    switch (s.below(3)) {
      case 0: entry.action = text(s); break;
      case 1: entry.before = text(s); break;
      default: entry.after = text(s); break;
    }
  }
};

template <>
struct Element<ScenarioEvent> {
  static ScenarioEvent make(EditScript& s, std::size_t& serial) {
    return ScenarioEvent{
        .id = id("input-", serial++), .confidence = number(s), .durationSeconds = number(s), .plate = text(s)};
  }
  static void change(ScenarioEvent& event, EditScript& s, std::size_t&) {
    switch (s.below(3)) {
      case 0: event.confidence = number(s); break;
      case 1: event.durationSeconds = number(s); break;
      default: event.plate = text(s); break;
    }
  }
};

template <>
struct Element<ScenarioRun> {
  // One run in sixteen has 60 to 70 input events, the others one or none.
  static ScenarioRun make(EditScript& s, std::size_t& serial) {
    const std::size_t n = serial++;
    ScenarioRun run{.id = id("run-", n), .matched = s.coin(), .disposition = text(s)};
    if (n % 16 == 0) {
      run.inputEvents = longList<ScenarioEvent>(s, serial);
    } else if (s.coin()) {
      run.inputEvents = {Element<ScenarioEvent>::make(s, serial)};
    }
    return run;
  }
  static void change(ScenarioRun& run, EditScript& s, std::size_t& serial) {
    switch (s.below(3)) {
      case 0: run.matched = !run.matched; break;
      case 1: run.disposition = text(s); break;
      default: editList(run.inputEvents, s, serial); break;
    }
  }
};

// editList makes one edit of a list, as a change to a copied state would.
template <class T>
void editList(List<T>& list, EditScript& s, std::size_t& serial) {
  const List<T>& seen = list;
  const std::size_t n = list.size();
  const std::size_t i = s.below(n);
  switch (s.below(12)) {
    case 0:
    case 1:
    case 2:
    case 3:
      if (n > 0) Element<T>::change(list[i], s, serial);
      break;
    case 4:
      if (n > 0) {
        T copy = seen[i];  // equal, in objects of its own
        list[i] = std::move(copy);
      }
      break;
    case 5:
      if (n > 0) list.erase(seen.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    case 6:
      if (n > 0) {
        const std::size_t j = s.below(n);
        std::swap(list[i], list[j]);
      }
      break;
    case 7: list.push_back(Element<T>::make(s, serial)); break;
    case 8:
      if (n > 0) {
        T copy = seen[i];
        Element<T>::change(copy, s, serial);
        list.push_back(std::move(copy));
      }
      break;
    case 9: {  // one inserted before the i-th, in new storage
      List<T> inserted = List<T>::emptyList();
      for (std::size_t k = 0; k < n; ++k) {
        if (k == i) inserted.push_back(Element<T>::make(s, serial));
        inserted.push_back(seen[k]);
      }
      if (n == 0) inserted.push_back(Element<T>::make(s, serial));
      list = std::move(inserted);
      break;
    }
    case 10: list = List<T>(std::vector<T>(seen.begin(), seen.end())); break;  // equal, in new storage
    default:
      list.erase(seen.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(n, s.below(8))), seen.end());
      break;
  }
}

inline State firstState(std::uint32_t seed, std::size_t& serial) {
  std::mt19937 random(seed);
  std::string bytes(8192, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  EditScript s(bytes);
  State state;
  state.version = 1;
  state.mode = "demo";
  state.people = longList<Person>(s, serial);
  state.events = longList<Event>(s, serial);
  state.cameras = longList<Camera>(s, serial);
  state.audit = longList<AuditEntry>(s, serial);
  state.scenarioRuns = longList<ScenarioRun>(s, serial);
  return state;
}

// describeMismatch says where two texts part.
inline std::string describeMismatch(std::size_t step, const std::string& reused, const std::string& fresh) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(reused.begin(), reused.end(), fresh.begin(), fresh.end()).first - reused.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "write " + std::to_string(step) + ": the reused text parts from a fresh write at byte " + std::to_string(at) +
         ": reused \"" + reused.substr(from, 80) + "\", fresh \"" + fresh.substr(from, 80) + "\"";
}

}  // namespace edits

// kMaxTextReuseSteps bounds the edits of one script, and so its time.
inline constexpr std::size_t kMaxTextReuseSteps = 200;

// textReuseMismatch runs the edits that `script` chooses, writing the state
// through one TextReuse after each, and describes the first write whose
// text is not a fresh write's; "" when every one is.
inline std::string textReuseMismatch(std::string_view script) {
  EditScript s(script);
  std::size_t serial = 0;
  const std::size_t high = s.below(256);
  const auto seed = static_cast<std::uint32_t>(high << 8 | s.below(256));
  std::vector<State> states{edits::firstState(seed, serial)};
  json::TextReuse reuse;
  for (std::size_t step = 0;; ++step) {
    std::string reused;
    json::appendIndentedJson(reused, states.back(), reuse);
    const std::string fresh = json::toIndentedJson(states.back());
    if (reused != fresh) return edits::describeMismatch(step, reused, fresh);
    if (s.done() || step == kMaxTextReuseSteps) return "";

    // The next state is a copy of the last one, or now and then of an older one.
    State next = s.below(8) == 0 ? states[s.below(states.size())] : states.back();
    for (std::size_t edit = 0, count = 1 + s.below(3); edit < count; ++edit) {
      switch (s.below(5)) {
        case 0: edits::editList(next.people, s, serial); break;
        case 1: edits::editList(next.events, s, serial); break;
        case 2: edits::editList(next.cameras, s, serial); break;
        case 3: edits::editList(next.audit, s, serial); break;
        default: edits::editList(next.scenarioRuns, s, serial); break;
      }
    }
    states.push_back(std::move(next));
    // A few older states stay, to be written again.
    if (states.size() > 8) states.erase(states.begin());
  }
}

}  // namespace lumakor::fuzz
