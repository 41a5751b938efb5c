/*
 * Builds the fixed demo State from constant tables of sites, cameras, people and access events,
 * plus one face match, a computed series of line crossings and one audit entry. Ids come from
 * table positions, so the order of kSites, kCameras and kPeople decides every id and which site
 * each crossing lands on. seedState fills the lists in a fixed order: sites, then cameras site by
 * site, then people, then events (access events, the face match, the crossings), and last the
 * audit entry.
 */
#include "seed/seed.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

// Every seeded camera reports this same resolution.
constexpr std::string_view kCameraResolution = "2560 × 1440";

// The order of kSites matters: the first row hosts all access events, and crossings rotate through
// the rows by index.
struct SiteRow {
  std::string_view id;
  std::string_view name;
  std::string_view location;
};

constexpr std::array<SiteRow, 3> kSites{{
    {"site-north", "Север · Бизнес-центр", "Владивосток · демо"},
    {"site-logistics", "Восток · Логистический парк", "Артём · демо"},
    {"site-office", "Центр · Офис", "Владивосток · демо"},
}};

// A camera's number is its position here plus one, and that number ends its id.
struct CameraRow {
  std::string_view name;
  std::string_view zone;
};

// The same four cameras at every site, numbered 1 to 4. "Парковка A" ends in
// a Latin capital A.
constexpr std::array<CameraRow, 4> kCameras{{
    {"Главный вход", "Входная группа"},
    {"Парковка A", "Периметр"},
    {"Зона разгрузки", "Склад"},
    {"Въезд на территорию", "Территория"},
}};

// The person id is person-N, where N is the row's position plus one, so access events refer to
// people by their place in kPeople.
struct PersonRow {
  std::string_view name;
  std::string_view role;
  std::string_view department;
};

// Fictional people, men and women in turn.
constexpr std::array<PersonRow, 8> kPeople{{
    {"Андрей Соколов", "Руководитель смены", "Операции"},
    {"Марина Лебедева", "Инженер", "Инженерный отдел"},
    {"Дмитрий Воронцов", "Оператор", "Логистика"},
    {"Елена Журавлёва", "Аналитик", "Администрация"},
    {"Сергей Калинин", "Техник", "Инженерный отдел"},
    {"Ольга Миронова", "Координатор", "Логистика"},
    {"Павел Тихонов", "Оператор", "Операции"},
    {"Анна Белова", "Менеджер", "Администрация"},
}};

// Shared titles for access events that need no special note.
constexpr std::string_view kConfirmedEntry = "Подтверждённый вход · демо";
constexpr std::string_view kConfirmedExit = "Подтверждённый выход · демо";

struct AccessRow {
  std::string_view id;
  std::string_view personId;
  std::string_view type;
  std::string_view clock;  // HH:MM on the demo day
  std::string_view reviewStatus;
  std::string_view title;
};

// Access events at the main entrance of the first site. Person-1 comes back
// after lunch without leaving again; person-5 only enters, person-6 only
// leaves, person-8 never passes.
constexpr std::array<AccessRow, 13> kAccessEvents{{
    {"event-entry-1", "person-1", "entry", "07:58", "confirmed", kConfirmedEntry},
    {"event-exit-1", "person-1", "exit", "12:02", "confirmed", kConfirmedExit},
    {"event-entry-1b", "person-1", "entry", "12:31", "confirmed", kConfirmedEntry},
    {"event-entry-2", "person-2", "entry", "08:12", "confirmed", kConfirmedEntry},
    {"event-exit-2", "person-2", "exit", "13:48", "confirmed", kConfirmedExit},
    {"event-entry-3", "person-3", "entry", "08:03", "confirmed", kConfirmedEntry},
    {"event-exit-3", "person-3", "exit", "14:10", "pending", "Выход требует подтверждения · демо"},
    {"event-entry-4", "person-4", "entry", "08:45", "confirmed", kConfirmedEntry},
    {"event-exit-4", "person-4", "exit", "13:20", "confirmed", kConfirmedExit},
    {"event-entry-5", "person-5", "entry", "09:06", "pending", "Кандидат на вход · демо"},
    {"event-exit-6", "person-6", "exit", "12:17", "confirmed", "Выход без пары · демо"},
    {"event-entry-7", "person-7", "entry", "07:52", "confirmed", kConfirmedEntry},
    {"event-exit-7", "person-7", "exit", "14:02", "confirmed", kConfirmedExit},
}};

// The line-crossing series: one crossing every 35 seconds from 06:00 local,
// on each site's parking camera in turn.
constexpr int kCrossings = 846;
// With 846 crossings 35 seconds apart, the series runs from 06:00:00 to 14:12:55, since 845 × 35 =
// 29575 seconds.
constexpr std::int64_t kCrossingIntervalSeconds = 35;
// seedState dereferences the parse of this literal, so it must stay a valid RFC 3339 time; its
// +10:00 offset carries into every crossing.
constexpr std::string_view kFirstCrossingAt = "2026-10-24T06:00:00+10:00";
constexpr int kParkingCamera = 2;  // "Парковка A"

// Writes one int into a printf pattern through a 32-byte buffer; snprintf cuts longer output to 31
// characters, which is room enough for the patterns used here, e.g. "crossing-%04d" with 7 gives
// "crossing-0007".
std::string format(const char* pattern, int number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, number);
  return buffer;
}

// cameraId names camera n (1 to 4) of a site, e.g. site-north-camera-1.
std::string cameraId(std::string_view siteId, int n) { return std::string(siteId) + format("-camera-%d", n); }

// accessEvent builds one access event at the first site's first camera.
Event accessEvent(const AccessRow& row) {
  // The time is built as text: clock "07:58" becomes kDemoDay, then "T07:58:00", then kDemoOffset,
  // joined together.
  return Event{.id = std::string(row.id),
               .siteId = std::string(kSites[0].id),
               .cameraId = cameraId(kSites[0].id, 1),
               .personId = std::string(row.personId),
               .type = std::string(row.type),
               .occurredAt = std::string(kDemoDay) + "T" + std::string(row.clock) + ":00" + std::string(kDemoOffset),
               .reviewStatus = std::string(row.reviewStatus),
               .title = std::string(row.title)};
}

// The single face match, a pending candidate for person-8 at the office site's first camera.
Event faceMatch() {
  return Event{.id = "event-face-1",
               .siteId = "site-office",
               .cameraId = "site-office-camera-1",
               .personId = "person-8",
               .type = "face_match",
               .occurredAt = "2026-10-24T14:29:00+10:00",
               .confidence = 0.82,
               .reviewStatus = "pending",
               .title = "Кандидат совпадения лица · вымышленный пример"};
}

Event crossing(int i, const Timestamp& first) {
  // Index i picks the site by i % 3, so site-north, site-logistics and site-office take turns; by
  // the same test every site-north crossing is "out" and the others "in", and every fourth
  // crossing is a vehicle. For i = 12: site-north, out, vehicle, at 06:07:00 (420 seconds in), id
  // crossing-0012.
  const SiteRow& site = kSites[static_cast<std::size_t>(i % 3)];
  return Event{.id = format("crossing-%04d", i),
               .siteId = std::string(site.id),
               .cameraId = cameraId(site.id, kParkingCamera),
               .type = "line_crossing",
               .occurredAt = formatRfc3339({first.seconds + kCrossingIntervalSeconds * i, 0, first.offsetSeconds}),
               .reviewStatus = "confirmed",
               .direction = i % 3 == 0 ? "out" : "in",
               .objectClass = i % 4 == 0 ? "vehicle" : "person",
               .title = "Пересечение линии · демо"};
}

// The one audit entry, recording that the demo data was created.
AuditEntry seedAudit() {
  return AuditEntry{.id = "audit-seed",
                    .at = "2026-10-24T00:00:00Z",
                    .actor = "demo-seeder",
                    .action = "demo.initialized",
                    .targetId = "local-demo",
                    .after = "fictional_data_only"};
}

}  // namespace

State seedState() {
  State state;
  state.version = 1;
  state.mode = "demo";

  // cameraCount is the size of kCameras, which matches the four cameras created for each site
  // below.
  for (const SiteRow& row : kSites) {
    state.sites.push_back(Site{.id = std::string(row.id),
                               .name = std::string(row.name),
                               .location = std::string(row.location),
                               .cameraCount = static_cast<std::int64_t>(kCameras.size())});
  }

  for (const SiteRow& site : kSites) {
    // n runs from 1 so ids match cameraId numbering, and the table row is n - 1. With sites outer
    // and cameras inner, site-north-camera-1 to -4 come first.
    for (std::size_t n = 1; n <= kCameras.size(); ++n) {
      state.cameras.push_back(Camera{.id = cameraId(site.id, static_cast<int>(n)),
                                     .siteId = std::string(site.id),
                                     .name = std::string(kCameras[n - 1].name),
                                     .zone = std::string(kCameras[n - 1].zone),
                                     .status = "demo",
                                     .resolution = std::string(kCameraResolution),
                                     .recording = false});
    }
  }

  for (std::size_t i = 0; i < kPeople.size(); ++i) {
    const PersonRow& row = kPeople[i];
    state.people.push_back(Person{.id = format("person-%d", static_cast<int>(i + 1)),
                                  .name = std::string(row.name),
                                  .role = std::string(row.role),
                                  .department = std::string(row.department),
                                  .consentStatus = "not_collected",
                                  .biometricsEnrolled = false});
  }

  // 13 access events, one face match and 846 crossings make 860 events, reserved at once.
  state.events.reserve(kAccessEvents.size() + 1 + kCrossings);
  for (const AccessRow& row : kAccessEvents) state.events.push_back(accessEvent(row));
  state.events.push_back(faceMatch());
  // The start is a fixed, valid literal, so parsing it cannot fail.
  const Timestamp first = *parseRfc3339(kFirstCrossingAt);
  for (int i = 0; i < kCrossings; ++i) state.events.push_back(crossing(i, first));

  state.audit.push_back(seedAudit());
  return state;
}

}  // namespace lumakor
