#include "scenario/time_zones.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <cctz/zone_info_source.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "scenario/embedded_zones.h"

namespace lumakor {
namespace {

const tzdata::EmbeddedZone* findZone(std::string_view name) {
  auto zones = tzdata::embeddedZones();
  auto at = std::lower_bound(zones.begin(), zones.end(), name,
                             [](const tzdata::EmbeddedZone& zone, std::string_view n) { return zone.name < n; });
  return at != zones.end() && at->name == name ? &*at : nullptr;
}

// EmbeddedZoneSource hands cctz the bytes of one embedded zone file.
class EmbeddedZoneSource : public cctz::ZoneInfoSource {
 public:
  explicit EmbeddedZoneSource(std::string_view tzif) : tzif_(tzif) {}

  std::size_t Read(void* ptr, std::size_t size) override {
    size = std::min(size, tzif_.size() - position_);
    std::memcpy(ptr, tzif_.data() + position_, size);
    position_ += size;
    return size;
  }

  int Skip(std::size_t offset) override {
    if (offset > tzif_.size() - position_) return -1;
    position_ += offset;
    return 0;
  }

  std::string Version() const override { return std::string(tzdata::embeddedZonesVersion()); }

 private:
  std::string_view tzif_;
  std::size_t position_ = 0;
};

// embeddedZoneSource serves every zone that cctz loads. It never calls the
// fallback, which would read the host's files under TZDIR.
std::unique_ptr<cctz::ZoneInfoSource> embeddedZoneSource(
    const std::string& name, const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>&) {
  const tzdata::EmbeddedZone* zone = findZone(name);
  if (zone == nullptr) return nullptr;
  return std::make_unique<EmbeddedZoneSource>(zone->tzif);
}

}  // namespace

bool knownTimeZone(std::string_view name) { return findZone(name) != nullptr; }

std::optional<CivilTime> civilTimeInZone(const Timestamp& at, std::string_view zone) {
  // The name is checked here first: cctz itself also accepts its own
  // fixed-offset names without asking the zone source.
  if (!knownTimeZone(zone)) return std::nullopt;
  cctz::time_zone tz;
  if (!cctz::load_time_zone(std::string(zone), &tz)) return std::nullopt;

  auto instant = std::chrono::time_point_cast<cctz::seconds>(std::chrono::system_clock::from_time_t(0)) +
                 cctz::seconds(at.seconds);
  cctz::civil_second local = cctz::convert(instant, tz);
  CivilTime c;
  c.date = {local.year(), local.month(), local.day()};
  c.hour = local.hour();
  c.minute = local.minute();
  c.second = local.second();
  // cctz counts weekdays from Monday (0) to Sunday (6); ours start on Sunday.
  c.weekday = (static_cast<int>(cctz::get_weekday(cctz::civil_day(local))) + 1) % 7;
  return c;
}

}  // namespace lumakor

// Linking this definition replaces cctz's default zone source, which reads
// the host's zone files.
namespace cctz_extension {
ZoneInfoSourceFactory zone_info_source_factory = lumakor::embeddedZoneSource;
}  // namespace cctz_extension
