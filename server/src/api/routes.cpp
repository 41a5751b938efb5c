#include "api/application.h"
#include "http/respond.h"
#include "static/static_handler.h"

namespace lumakor {

namespace {

// HealthAnswer is the fixed answer of GET /api/v1/health.
struct HealthAnswer {
  std::string authentication = "not_implemented";
  std::string bind = "127.0.0.1";
  std::string faceInference = "disabled";
  std::string mode = "demo";
  bool recording = false;
  std::string status = "ok";
  std::string version = "0.1.0";

  static constexpr auto jsonFields() {
    return std::tuple{json::field("authentication", &HealthAnswer::authentication),
                      json::field("bind", &HealthAnswer::bind),
                      json::field("faceInference", &HealthAnswer::faceInference),
                      json::field("mode", &HealthAnswer::mode),
                      json::field("recording", &HealthAnswer::recording),
                      json::field("status", &HealthAnswer::status),
                      json::field("version", &HealthAnswer::version)};
  }
};
static_assert(json::keysAscending<HealthAnswer>());

http::Response health(const http::Request&) { return http::respond(200, HealthAnswer{}); }

// Whether a route's handler may block the thread it runs on: changes wait on
// the repository lock and a disk flush. Reads of a snapshot do not, and nor
// do the downloads, whose bodies the connection pulls as the client reads,
// and the motion simulation, which decides on the snapshot and the body.
constexpr bool kBlocks = true;
constexpr bool kReadsSnapshot = false;

}  // namespace

std::vector<http::Route> application::routes() const {
  using Method = http::Response (application::*)(const http::Request&) const;
  auto bind = [this](Method method) {
    return [this, method](const http::Request& request) { return (this->*method)(request); };
  };
  std::vector<http::Route> table = {
      {"GET", "/api/v1/health", health, kReadsSnapshot},
      {"GET", "/api/v1/bootstrap", bind(&application::bootstrap), kReadsSnapshot},
      {"GET", "/api/v1/device-catalog", bind(&application::deviceCatalog), kReadsSnapshot},
      {"GET", "/api/v1/device-catalog/export", bind(&application::exportDeviceCatalog), kReadsSnapshot},
      {"GET", "/api/v1/attendance", bind(&application::attendance), kReadsSnapshot},
      {"GET", "/api/v1/attendance/export", bind(&application::exportAttendance), kReadsSnapshot},
      {"GET", "/api/v1/audit", bind(&application::auditList), kReadsSnapshot},
      {"POST", "/api/v1/events/{id}/review", bind(&application::review), kBlocks},
      {"POST", "/api/v1/people", bind(&application::createPerson), kBlocks},
      {"POST", "/api/v1/cameras", bind(&application::createCamera), kBlocks},
      {"GET", "/api/v1/cameras/{id}/recording-settings", bind(&application::getRecordingSettings), kReadsSnapshot},
      {"POST", "/api/v1/cameras/{id}/recording-settings", bind(&application::saveRecordingSettings), kBlocks},
      {"POST", "/api/v1/cameras/{id}/motion/simulate", bind(&application::simulateMotion), kReadsSnapshot},
      {"GET", "/api/v1/scenarios", bind(&application::listScenarios), kReadsSnapshot},
      {"POST", "/api/v1/scenarios", bind(&application::saveScenario), kBlocks},
      {"POST", "/api/v1/scenarios/{id}/simulate", bind(&application::simulateScenario), kBlocks},
      {"POST", "/api/v1/scenarios/{id}/archive", bind(&application::archiveScenario), kBlocks},
      {"POST", "/api/v1/scenarios/{id}/restore", bind(&application::restoreScenario), kBlocks},
  };
  return table;
}

http::Service application::handler() const { return http::Service(routes(), web::staticHandler(webDir)); }

}  // namespace lumakor
