#include "repository/repository.h"

#include <algorithm>
#include <utility>

#include "domain/event_digest.h"
#include "json/writer.h"
#include "repository/state_file.h"
#include "seed/seed.h"
#include "support/random.h"
#include "support/serving_thread.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

constexpr std::string_view kActor = "local-demo-operator";
constexpr std::string_view kChangeOnServingThread = "a change was started on a thread that serves reads";

// withDefaultSettings returns what snapshots show of `current`: every camera
// without stored recording settings gets its own default record. Only the
// camera list is copied; the other lists stay shared. When the cameras are
// those of the previous state, the previous view's cameras serve again.
State withDefaultSettings(const State& current, const State* previous, const State* previousView) {
  State view = current;
  const auto& cameras = current.cameras;
  bool complete = std::all_of(cameras.begin(), cameras.end(),
                              [](const Camera& camera) { return camera.recordingSettings.has_value(); });
  if (complete) return view;
  if (previous != nullptr && previousView != nullptr && cameras.sharesElementsWith(previous->cameras)) {
    view.cameras = previousView->cameras;
    return view;
  }
  for (Camera& camera : view.cameras) {
    if (!camera.recordingSettings) camera.recordingSettings = defaultRecordingSettings();
  }
  return view;
}

}  // namespace

Result<std::unique_ptr<Repository>> Repository::open(std::string path, const FileSystem& fs) {
  std::unique_ptr<Repository> repo(new Repository(std::move(path), fs));
  // No other thread sees the repository yet; the lock is taken because
  // seeding, persisting and installing are the writer's steps.
  MutexLock lock(repo->updateMu_);
  Result<StateFileRead> read = readStateFile(repo->path_);
  if (!read.ok()) return read.error();

  if (read.value().missing) {
    Installation seeded = repo->prepare(seedState());
    if (Status saved = repo->persist(*seeded.state); !saved.ok()) return saved.error();
    repo->install(std::move(seeded));
  } else {
    // The next write is about as large as the file: room for it now, which
    // costs no memory until it is written.
    repo->fileText_.reserve(read.value().bytes);
    repo->install(repo->prepare(std::move(read.value().state)));
  }
  // Taken only once the file is valid or written: a refused file is left
  // exactly as it was, together with everything beside it.
  repo->directoryLock_ = StateDirectoryLock::take(repo->path_);
  return repo;
}

std::shared_ptr<const State> Repository::snapshot() const {
  MutexLock lock(viewMu_);
  return view_;
}

Status Repository::update(const Change& change) {
  // A change waits for the lock and the disk: a thread that serves every
  // connection, or answers reads, must never be the one to wait. Checked in
  // every build, and refused rather than run.
  const ServingThread here = servingThread();
  if (here == ServingThread::io || here == ServingThread::reader)
    return Error::other(std::string(kChangeOnServingThread));
  // Held across copy, change, write and install so that changes apply one
  // after another, each to the result of the one before, and nothing becomes
  // visible before it is on disk.
  MutexLock lock(updateMu_);
  State working = cloneState(*current_);
  if (Status changed = change(working); !changed.ok()) return changed;
  // Everything that can fail happens before the file is replaced; from the
  // rename on, the change is made current by swapping pointers.
  Installation next = prepare(std::move(working));
  if (Status saved = persist(*next.state); !saved.ok()) return saved;
  install(std::move(next));
  return {};
}

Repository::Installation Repository::prepare(State state) {
  Installation next;
  next.state = std::make_shared<const State>(std::move(state));
  // view_ changes only under updateMu_, so this is the view installed last.
  std::shared_ptr<const State> previousView = snapshot();
  State shown = withDefaultSettings(*next.state, current_.get(), previousView.get());
  // The reports of every request read what the digest holds instead of
  // working it out from the events again; it is built anew only when the
  // events, cameras or sites changed.
  shown.eventDigest.value = EventDigest::forState(shown, previousView ? previousView->eventDigest.value : nullptr);
  next.view = std::make_shared<const State>(std::move(shown));
  // The replaced state and view are freed by the last of their readers, or
  // in the background when no reader holds them any more, so that the
  // answer does not wait for it.
  next.freeState = &BackgroundWork::prepare(next.jobs);
  next.freeView = &BackgroundWork::prepare(next.jobs);
  // After a change to the events, the next change is likely to change one
  // again (reviews come one after another): its copy is made beside.
  if (current_ != nullptr && !next.state->events.sharesElementsWith(current_->events)) {
    BackgroundWork::prepare(next.jobs, [this, source = next.state->events] {
      List<Event> copy =
          source.isNull() ? List<Event>() : List<Event>(std::vector<Event>(source.begin(), source.end()));
      MutexLock lock(spareMu_);
      spareEvents_ = SpareEvents{source, std::move(copy)};
    });
  }
  return next;
}

void Repository::install(Installation next) noexcept {
  next.freeState->held = std::exchange(current_, std::move(next.state));
  {
    MutexLock lock(viewMu_);
    next.freeView->held = std::exchange(view_, std::move(next.view));
  }
  background_.submit(std::move(next.jobs));
}

void Repository::takeSpareEvents(State& working) {
  MutexLock lock(spareMu_);
  if (spareEvents_ && spareEvents_->source.sharesElementsWith(working.events)) {
    working.events = std::move(spareEvents_->copy);
  }
  spareEvents_.reset();
}

Status Repository::persist(const std::string& path, const State& state, const FileSystem& fs) {
  return replaceFile(path, json::toIndentedJson(state), fs);
}

Status Repository::persist(const State& state) {
  fileText_.clear();  // keeps its capacity: one allocation serves every rewrite
  // The reuse bookkeeping is kept only with a file that was written from it.
  // A write that throws may leave an entry half updated, and one that fails
  // describes lists that were never made current: both are dropped, and the
  // next write starts afresh.
  Status written;
  try {
    json::appendIndentedJson(fileText_, state, fileReuse_);
    written = replaceFile(path_, fileText_, fileSystem_);
  } catch (...) {
    fileReuse_ = json::TextReuse();
    throw;
  }
  if (!written.ok()) fileReuse_ = json::TextReuse();
  return written;
}

AuditEntry Repository::audit(std::string_view action, std::string_view target, std::string_view before,
                             std::string_view after) {
  AuditEntry entry;
  entry.id = newID("audit-");
  entry.at = nowUtcSeconds();
  entry.actor = kActor;
  entry.action = action;
  entry.targetId = target;
  entry.before = before;
  entry.after = after;
  return entry;
}

}  // namespace lumakor
