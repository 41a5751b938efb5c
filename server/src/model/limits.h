#pragma once

// The limits of what a request may carry: text lengths, number ranges and
// list sizes. docs/openapi.yaml states each of them as a schema keyword
// (minLength, maximum, maxItems, ...), and the console takes its copy from
// there; tests/openapi_limits_test.cpp checks every value here against it,
// and checks that the refusals which spell a limit out name its value here.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "text/text.h"

namespace lumakor::limits {

// Range is an inclusive range of a value or of a length.
template <class T>
struct Range {
  T low;
  T high;
};

// Text lengths count code points once the value is trimmed; the catalog's
// filters count bytes.
using Length = Range<std::size_t>;

// within: `value` lies in `range`; a number must also be finite.
template <class T>
requires std::is_integral_v<T>
bool within(T value, Range<T> range) { return value >= range.low && value <= range.high; }
inline bool within(double value, Range<double> range) { return text::finiteRange(value, range.low, range.high); }

// validText: text::validText with the bounds of `length`.
inline bool validText(std::string_view value, Length length) { return text::validText(value, length.low, length.high); }

// ---- Registration of people and cameras.
inline constexpr Length kPersonName{2, 100};
inline constexpr Length kPersonRole{0, 80};
inline constexpr Length kPersonDepartment{1, 80};
inline constexpr Length kCameraName{2, 100};
inline constexpr Length kCameraZone{1, 80};
inline constexpr Length kCameraResolution{0, 40};

// ---- A camera's recording settings.
// The one settings format this build understands.
inline constexpr std::int64_t kSettingsVersion = 1;
inline constexpr Range<std::int64_t> kSensitivity{1, 100};
inline constexpr Range<double> kMinMotionPercent{0.1, 100};
inline constexpr Range<std::int64_t> kConfirmationMs{100, 10000};
inline constexpr Range<std::int64_t> kPreRollSeconds{0, 30};
inline constexpr Range<std::int64_t> kPostRollSeconds{1, 300};
inline constexpr Range<double> kObjectConfidence{0.1, 1};
// More zones than this would clutter the picture the operator draws on.
inline constexpr std::size_t kMaxZones = 8;
inline constexpr Length kZoneId{1, 64};
inline constexpr Length kZoneName{1, 80};
inline constexpr Range<std::size_t> kZoneVertices{3, 16};
// Coordinates are in units of the picture's width and height.
inline constexpr Range<double> kCoordinate{0, 1};

// ---- A motion sample of the simulation; it lasts at most an hour.
inline constexpr Range<double> kSampleConfidence{0, 1};
inline constexpr Range<double> kSampleMotionPercent{0, 100};
inline constexpr Range<std::int64_t> kSampleDurationMs{0, 3'600'000};

// ---- Scenarios.
// Ids of scenarios, of their actions and of test events, in ASCII letters,
// digits, "-" and "_".
inline constexpr Length kScenarioId{1, 80};
inline constexpr Range<std::int64_t> kScenarioRevision{0, 1'000'000};
inline constexpr Length kScenarioName{2, 100};
inline constexpr Length kScenarioDescription{0, 600};
inline constexpr Length kScenarioZone{0, 80};
inline constexpr Length kScenarioObjectId{0, 80};
inline constexpr Range<std::size_t> kTriggerEvents{1, 8};
inline constexpr Range<std::int64_t> kWithinSeconds{1, 3600};
inline constexpr Range<double> kMinConfidence{0, 1};
inline constexpr Range<double> kMinDurationSeconds{0, 3600};
inline constexpr std::size_t kMaxPlates = 50;
inline constexpr Length kPlate{1, 20};
inline constexpr std::size_t kMaxScheduleDays = 7;
inline constexpr Range<std::int64_t> kWeekday{0, 6};
inline constexpr Length kTimezone{1, 80};
inline constexpr Range<std::size_t> kActions{1, 8};
inline constexpr Range<std::int64_t> kCooldownSeconds{0, 86400};

// ---- Test events of a scenario simulation.
inline constexpr Range<std::size_t> kTestEvents{1, 64};
inline constexpr Length kEventZone{0, 80};
inline constexpr Length kEventObjectId{0, 80};
inline constexpr Length kEventTrackId{0, 80};
inline constexpr Length kEventPlate{0, 40};
inline constexpr Range<double> kEventConfidence{0, 1};
inline constexpr Range<double> kEventDurationSeconds{0, 3600};
// The years an event time may fall in, read in its own offset.
inline constexpr Range<std::int64_t> kEventYears{2000, 2100};

// ---- What the store keeps, so that the demo's state file stays small. The
// answers that list these records state the same numbers as maxItems.
inline constexpr std::size_t kMaxPeople = 5000;
inline constexpr std::size_t kMaxCameras = 2000;
// Scenarios in all, active and archived together, and so in each list.
inline constexpr std::size_t kMaxScenarios = 100;
inline constexpr std::size_t kMaxArchivedScenarios = 100;
// The newest scenario runs kept; each carries a copy of its scenario and events.
inline constexpr std::size_t kMaxScenarioRuns = 200;

// ---- The catalog's filters, in bytes, so that one request cannot make every
// model's search expensive; and its paging.
inline constexpr std::size_t kCatalogQueryBytes = 512;
inline constexpr std::size_t kCatalogBrandBytes = 200;
inline constexpr std::size_t kCatalogDeviceTypeBytes = 100;
inline constexpr std::size_t kCatalogCodecBytes = 40;
inline constexpr Range<std::int64_t> kCatalogOffset{0, 1'000'000};
inline constexpr Range<std::int64_t> kCatalogLimit{1, 100};
// The page size of a query that names none.
inline constexpr std::int64_t kCatalogDefaultLimit = 50;

}  // namespace lumakor::limits
