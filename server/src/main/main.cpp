// The process entry: read the options, open the repository, load the
// reference catalog, and serve the API and the web interface on the
// loopback interface until an interrupt, terminate or hangup signal arrives.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "api/application.h"
#include "catalog/catalog.h"
#include "http/server.h"
#include "main/log.h"
#include "main/options.h"
#include "main/stop_signal.h"
#include "repository/repository.h"

namespace {

constexpr std::string_view kStartupLine =
    "lumaKor demo API: http://127.0.0.1:8090 \xC2\xB7 fictional data \xC2\xB7 no live video, inference, or "
    "authentication";

constexpr int kExitFatal = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace lumakor;

  ParsedCommandLine parsed = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  if (parsed.outcome == ParsedCommandLine::Outcome::help) {
    std::fputs(usageText().c_str(), stderr);
    return 0;
  }
  if (parsed.outcome == ParsedCommandLine::Outcome::error) {
    std::fputs((parsed.error + "\n" + usageText()).c_str(), stderr);
    return kExitUsage;
  }
  const Options& options = parsed.options;

  // A client that goes away, or a standard error whose reader is gone (the
  // log of a closed terminal), fails its write instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Before any thread starts (the repository starts one), so that the signal
  // block covers every thread. A signal that arrives while the state and the
  // catalog are read ends the process at once; once it serves, one stops the
  // server gracefully.
  StopSignal stop;

  auto repository = openRepository(options.data);
  if (!repository.ok()) {
    logLine(repository.error().message());
    return kExitFatal;
  }
  std::shared_ptr<const CameraCatalog> catalog;
  auto loaded = loadCameraCatalog(options.catalog);
  if (loaded.ok()) {
    catalog = std::move(loaded).value();
  } else {
    logLine("Reference catalog unavailable: " + loaded.error().message());
  }

  application app(*repository.value(), options.webDir, std::move(catalog));
  const http::Service service = app.handler();
  http::Server server(service);

  stop.start([&server] { server.shutdown(http::kShutdownGrace); });

  logLine(kStartupLine);
  Status served = server.listenAndServe();
  if (!served.ok()) {
    logLine(served.error().message());
    return kExitFatal;
  }
  return 0;
}
