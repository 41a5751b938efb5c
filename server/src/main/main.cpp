// The process entry: read the options, open the repository, load the
// reference catalog, and serve the API and the web interface on the
// loopback interface until an interrupt, terminate or hangup signal arrives.

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/application.h"
#include "catalog/catalog.h"
#include "http/server.h"
#include "main/options.h"
#include "main/stop_signal.h"
#include "repository/repository.h"
#include "support/log.h"

namespace {

constexpr std::string_view kStartupLine =
    "lumaKor demo API: http://127.0.0.1:8090 \xC2\xB7 fictional data \xC2\xB7 no live video, inference, or "
    "authentication";

constexpr int kExitFatal = 1;
// Kept from the shutdown's grace for freeing the state and ending the process.
constexpr std::chrono::milliseconds kEndingTime{500};
constexpr int kExitUsage = 2;

// raiseDescriptorLimit lifts the soft limit of open descriptors to the hard
// one: every connection holds a descriptor, and a soft limit of a thousand
// or so (a common default) would turn clients away long before the system
// need.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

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
  raiseDescriptorLimit();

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

  // The process ends within the shutdown's grace of the signal: the server
  // has all of it but the moment that freeing the state and ending take.
  stop.start([&server] { server.shutdown(http::kShutdownGrace - kEndingTime); });

  logLine(kStartupLine);
  Status served = server.listenAndServe();
  // The shutdown runs on the signal's thread and uses the server until it
  // returns: wait for it before the server goes.
  stop.finish();
  if (!served.ok()) {
    logLine(served.error().message());
    return kExitFatal;
  }
  // A handler still running at the shutdown's deadline is not waited for:
  // the process ends now, as a graceful stop. The state file is whole
  // whatever that handler was doing, since every write of it is a rename.
  if (server.workLeftRunning()) std::_Exit(0);
  return 0;
}
