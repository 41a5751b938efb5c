#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/prepared_answers.h"
#include "http/message.h"
#include "http/service.h"

namespace lumakor {

class Repository;
struct CameraCatalog;

// application is the record whose methods are the HTTP handlers: the one
// repository, the web directory of the static handler, and the reference
// catalog (absent when it could not be loaded). It is built before serving
// starts and only read afterwards.
//
// Where a handler runs follows from its signature, that is from what it
// does (routes() reads it):
//  - a change takes the repository as its argument: the queue of changes
//    hands it over, and runs changes one at a time, off the I/O threads;
//  - a prepared read takes a Building: an I/O thread asks it for the answer
//    only when that is already built, a reader lets it build;
//  - any other read runs on a reader.
// Reads see the repository only as const, so a read cannot change the state.
//
// Each handler lives beside the rest of its subsystem's HTTP code:
//   api/routes.cpp             handler(): the guard and the route table, health
//   api/audit_routes.cpp       auditList
//   api/dashboard_routes.cpp   bootstrap, review, createPerson, createCamera
//   api/attendance_routes.cpp  attendance, exportAttendance
//   api/motion_routes.cpp      getRecordingSettings, saveRecordingSettings, simulateMotion
//   api/scenario_routes.cpp    listScenarios, saveScenario, simulateScenario, archiveScenario, restoreScenario
//   api/catalog_routes.cpp     deviceCatalog, exportDeviceCatalog
class application {
 public:
  application(Repository& repo, std::string webDir, std::shared_ptr<const CameraCatalog> catalog)
      : repo(repo), webDir(std::move(webDir)), catalog(std::move(catalog)), store_(repo) {}

  const Repository& repo;
  std::string webDir;
  std::shared_ptr<const CameraCatalog> catalog;
  // The read-only answers built for the current state (bootstrap per site,
  // audit log, scenario list, recording settings per camera).
  http::PreparedAnswers prepared;

  // handler returns the request guard with the route table behind it, bound
  // to this application, which must outlive it.
  [[nodiscard]] http::Service handler() const;

  // routes returns the API route table that handler() serves, bound to this
  // application; the API description's test compares its paths against it.
  [[nodiscard]] std::vector<http::Route> routes() const;

  // ---- Prepared reads: nothing only when `building` is never and the
  // answer is not built yet.
  std::optional<http::Response> auditList(const http::Request& request,
                                          http::Building building = http::Building::allowed) const;
  std::optional<http::Response> bootstrap(const http::Request& request,
                                          http::Building building = http::Building::allowed) const;
  std::optional<http::Response> getRecordingSettings(const http::Request& request,
                                                     http::Building building = http::Building::allowed) const;
  std::optional<http::Response> listScenarios(const http::Request& request,
                                              http::Building building = http::Building::allowed) const;

  // ---- Reads
  http::Response attendance(const http::Request& request) const;
  http::Response exportAttendance(const http::Request& request) const;
  http::Response simulateMotion(const http::Request& request) const;
  http::Response deviceCatalog(const http::Request& request) const;
  http::Response exportDeviceCatalog(const http::Request& request) const;

  // ---- Changes
  http::Response review(const http::Request& request, Repository& store) const;
  http::Response createPerson(const http::Request& request, Repository& store) const;
  http::Response createCamera(const http::Request& request, Repository& store) const;
  http::Response saveRecordingSettings(const http::Request& request, Repository& store) const;
  http::Response saveScenario(const http::Request& request, Repository& store) const;
  http::Response simulateScenario(const http::Request& request, Repository& store) const;
  http::Response archiveScenario(const http::Request& request, Repository& store) const;
  http::Response restoreScenario(const http::Request& request, Repository& store) const;

 private:
  // The repository with the right to change it, handed to change handlers
  // only by the route table.
  Repository& store_;
};

}  // namespace lumakor
