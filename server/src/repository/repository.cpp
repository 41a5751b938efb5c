#include "repository/repository.h"

#include <algorithm>

#include "domain/event_digest.h"
#include "json/writer.h"
#include "repository/state_file.h"
#include "seed/seed.h"
#include "support/random.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

constexpr std::string_view kActor = "local-demo-operator";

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
    State seeded = seedState();
    if (Status saved = repo->persist(seeded); !saved.ok()) return saved.error();
    repo->install(std::move(seeded));
  } else {
    // The next write is about as large as the file: room for it now, which
    // costs no memory until it is written.
    repo->fileText_.reserve(read.value().bytes);
    repo->install(std::move(read.value().state));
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
  // Held across copy, change, write and install so that changes apply one
  // after another, each to the result of the one before, and nothing becomes
  // visible before it is on disk.
  MutexLock lock(updateMu_);
  State working = cloneState(*current_);
  if (Status changed = change(working); !changed.ok()) return changed;
  if (Status saved = persist(working); !saved.ok()) return saved;
  install(std::move(working));
  return {};
}

void Repository::install(State state) {
  std::shared_ptr<const State> current = std::make_shared<const State>(std::move(state));
  // view_ changes only here, under updateMu_, so the one read here is the
  // one that was installed last.
  std::shared_ptr<const State> previousView = snapshot();
  State shown = withDefaultSettings(*current, current_.get(), previousView.get());
  // The reports of every request read what the digest holds instead of
  // working it out from the events again; it is built anew only when the
  // events, cameras or sites changed.
  shown.eventDigest.value = EventDigest::forState(shown, previousView ? previousView->eventDigest.value : nullptr);
  std::shared_ptr<const State> view = std::make_shared<const State>(std::move(shown));
  current_.swap(current);
  {
    MutexLock lock(viewMu_);
    view_.swap(view);
  }
  // After a change to the events, the next change is likely to change one
  // again (reviews come one after another): its copy is made now, beside.
  if (current != nullptr && !current_->events.sharesElementsWith(current->events)) {
    background_.post([this, source = current_->events] {
      List<Event> copy =
          source.isNull() ? List<Event>() : List<Event>(std::vector<Event>(source.begin(), source.end()));
      MutexLock lock(spareMu_);
      spareEvents_ = SpareEvents{source, std::move(copy)};
    });
  }
  // The previous state and view are freed by the last of their readers, or
  // in the background when no reader holds them any more. `view` and
  // `previousView` now both hold the previous view.
  view.reset();
  background_.release(std::move(current));
  background_.release(std::move(previousView));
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
  json::appendIndentedJson(fileText_, state, fileReuse_);
  return replaceFile(path_, fileText_, fileSystem_);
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
