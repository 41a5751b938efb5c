#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "model/state.h"
#include "repository/file_system.h"
#include "repository/state_file.h"
#include "repository/state_lock.h"
#include "support/background_work.h"
#include "support/error.h"
#include "support/mutex.h"
#include "support/thread_annotations.h"

namespace lumakor {

// ExpectedTags is the precondition of a change that a client may send (its
// If-Match header): the entity tags of the record as the client last saw it.
// The change applies only while the record's current tag is one of them,
// which the operation checks inside its update; otherwise it fails with
// preconditionFailed and changes nothing. No value sets no precondition.
using ExpectedTags = std::optional<std::vector<std::string>>;

// admits tells whether a change under `ifMatch` may apply to a record whose
// current entity tag is `tag`.
inline bool admits(const ExpectedTags& ifMatch, std::string_view tag) {
  return !ifMatch || std::find(ifMatch->begin(), ifMatch->end(), tag) != ifMatch->end();
}

// Repository owns the one current State of the process and its state file.
// Reads take a snapshot; every change goes through update, which applies a
// change function to a private copy, writes the whole state to the file
// atomically and only then makes the copy current. A failed change leaves
// memory and file exactly as they were.
//
// The operations of the subsystems (operator commands, recording settings,
// scenarios) are methods of Repository defined beside their subsystem's other
// repository code; each runs exactly one update.
class Repository {
 public:
  // openRepository opens the state file at `path`, or seeds and writes a new
  // one when none exists. Every write of the file makes its system calls
  // through `fs`, which must outlive the repository.
  static Result<std::unique_ptr<Repository>> open(std::string path, const FileSystem& fs = systemFileSystem());

  // snapshot returns the current state as callers may read it: every camera
  // without stored recording settings shows the defaults. The value is shared
  // and immutable; copy it to change it.
  [[nodiscard]] std::shared_ptr<const State> snapshot() const EXCLUDES(viewMu_);

  // A change function: works on the working copy and returns its outcome.
  using Change = std::function<Status(State&)>;

  // update runs `change` on a copy of the current state under the lock, then
  // persists the copy and makes it current. Results that the change hands out
  // through captured variables are valid only when update succeeds.
  Status update(const Change& change) EXCLUDES(updateMu_);

  // audit returns a new audit entry stamped with the current UTC time and the
  // local operator as actor; the caller appends it inside its change.
  static AuditEntry audit(std::string_view action, std::string_view target, std::string_view before,
                          std::string_view after);

  // persist writes `state` to `path` atomically; used by open and update.
  // Readers of the file see the old or the new content, never a mixture; a
  // failed write leaves the old file and no temporary file behind.
  static Status persist(const std::string& path, const State& state, const FileSystem& fs = systemFileSystem());

  [[nodiscard]] const std::string& path() const { return path_; }

  // ---- Operator commands (repository/operator_commands.cpp) ----
  // review sets an event's review status; with `ifMatch`, only while the
  // event's reviewTag is among those tags.
  Result<Event> review(const std::string& id, const std::string& decision, const ExpectedTags& ifMatch = std::nullopt)
      EXCLUDES(updateMu_);
  // reviewTag is the entity tag of an event's review: its review status, quoted.
  static std::string reviewTag(const Event& event);
  Result<Person> addPerson(const Person& person) EXCLUDES(updateMu_);
  Result<Camera> addCamera(const Camera& camera) EXCLUDES(updateMu_);

  // ---- Recording settings (repository/recording_settings_store.cpp) ----
  // saveRecordingSettings stores validated settings for a camera, auditing a
  // real change; errNotFound when there is no such camera. With `ifMatch`,
  // only while the stored settings' recordingSettingsTag is among those tags.
  Status saveRecordingSettings(const std::string& cameraId, const RecordingSettings& settings,
                               const ExpectedTags& ifMatch = std::nullopt) EXCLUDES(updateMu_);
  // recordingSettingsTag is the entity tag of a camera's settings: a digest
  // of their JSON text, so that it changes whenever the stored settings do.
  static std::string recordingSettingsTag(const RecordingSettings& settings);

  // ---- Scenario store (repository/scenario_store.cpp) ----
  Result<Scenario> saveScenario(const Scenario& scenario) EXCLUDES(updateMu_);
  Result<ScenarioRun> runScenario(const std::string& id, std::int64_t revision, const List<ScenarioEvent>& events)
      EXCLUDES(updateMu_);
  Status archiveScenario(const std::string& id, std::int64_t revision) EXCLUDES(updateMu_);
  Result<Scenario> restoreScenario(const std::string& id, std::int64_t revision) EXCLUDES(updateMu_);

 private:
  Repository(std::string path, const FileSystem& fs) : path_(std::move(path)), fileSystem_(fs) {}

  // Installation is everything that making a written state current needs,
  // prepared before the file is replaced: after that step nothing may fail,
  // or the file would hold a change that memory does not.
  struct Installation {
    std::shared_ptr<const State> state;  // what the file will hold
    std::shared_ptr<const State> view;   // what snapshots will show, with its event digest
    // The background jobs that free the replaced state and view (their
    // `held` is filled in at install), and may copy the new events.
    BackgroundWork::Jobs jobs;
    BackgroundWork::Job* freeState = nullptr;
    BackgroundWork::Job* freeView = nullptr;
  };

  // prepare builds the installation of `state`: the shared state, the view
  // that snapshots share with the event digest that the reports read, and
  // the background jobs. It may fail; it changes nothing.
  Installation prepare(State state) REQUIRES(updateMu_) EXCLUDES(viewMu_);

  // install makes a prepared state current. It only swaps pointers and
  // queues the prepared jobs, so it cannot fail.
  void install(Installation next) noexcept REQUIRES(updateMu_) EXCLUDES(viewMu_);

  // persist writes `state` to this repository's file, serialising into
  // fileText_, which keeps its capacity between calls, and taking the
  // unchanged text of long lists from fileReuse_. The reuse bookkeeping of a
  // write that fails, or throws, is dropped rather than kept half updated.
  Status persist(const State& state) REQUIRES(updateMu_);

  std::string path_;
  const FileSystem& fileSystem_;
  // Serialises changes: held by update across copy, change and the whole
  // file write, so changes apply one after another. Only the writer reads
  // current_, so it needs no other lock.
  Mutex updateMu_;
  std::string fileText_ GUARDED_BY(updateMu_);       // the text of the last write, reused as the next one's buffer
  json::TextReuse fileReuse_ GUARDED_BY(updateMu_);  // the long lists' text of the last write
  std::shared_ptr<const State> current_ GUARDED_BY(updateMu_);  // what the state file holds
  // Guards the shared view only, for the moment of reading or replacing the
  // pointer, so readers never wait for a disk flush. Taken inside updateMu_.
  mutable Mutex viewMu_;
  std::shared_ptr<const State> view_ GUARDED_BY(viewMu_);  // current_ with default recording settings filled in
  // The hold on the state directory's lock, taken once the file exists.
  StateDirectoryLock directoryLock_;

  // takeSpareEvents gives `working`, the copy that an update changes, the
  // spare copy of its events when there is one of exactly those events: a
  // change to one event then changes it in place instead of copying every
  // event first.
  void takeSpareEvents(State& working) EXCLUDES(spareMu_);
  // SpareEvents is a copy of the events of `source` in storage of its own.
  struct SpareEvents {
    List<Event> source;
    List<Event> copy;
  };
  Mutex spareMu_;
  std::optional<SpareEvents> spareEvents_ GUARDED_BY(spareMu_);

  // Frees the replaced state and view, and copies the events for the next
  // change after a change to them, so that a change's answer waits for
  // neither. Declared last: its jobs use the members above until it stops.
  BackgroundWork background_;
};

// openRepository is Repository::open under its usual name.
inline Result<std::unique_ptr<Repository>> openRepository(std::string path) {
  return Repository::open(std::move(path));
}

}  // namespace lumakor
