/*
 * Exercises Repository against a real state file in a per-test temporary directory. Opening seeds
 * a missing file or parses an existing one. update runs a change function and is expected to
 * install the new state only when both the change and the write succeed. snapshot hands out shared
 * states that later changes leave as they were. Each failure is checked on both sides: the
 * installed snapshot and the bytes on disk, along with the absence of leftover temporary files.
 * The helpers compare file identity, read permissions, cap file size to act as a full disk, and
 * parse JSON back into State. Later tests run writers and readers on threads.
 */
#include "repository/repository.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "domain/event_digest.h"
#include "json/reader.h"
#include "json/writer.h"
#include "seed/seed.h"
#include "support/random.h"
#include "support/serving_thread.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::temporaryFiles;
using testing::writeFile;

// Prefix of every parse failure in open. Most cases match only on starts_with, so the parser's
// detail after it may vary.
constexpr std::string_view kInvalid = "invalid repository, refusing to overwrite: ";

// Inode plus nanosecond modification time. Replacing the file gives a new inode and rewriting it a
// new time, so equal identities mean the file was left alone.
struct FileIdentity {
  ino_t inode = 0;
  timespec modified{};
};

FileIdentity identity(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_ino, info.st_mtim};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

mode_t permissions(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits from
  // st_mode.
  return info.st_mode & 07777;
}

// FileSizeLimit makes writes past `bytes` fail (EFBIG) while it lives: a full
// disk that even root cannot write past.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ left at its default, a write past the limit would end the test process. With it
    // ignored, the write fails with EFBIG and the repository sees an ordinary error.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the previous handler comes back, so no oversized write can raise
  // a deadly SIGXFSZ in between.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

State readBack(const std::string& text) {
  State state;
  // readFirstValue is the same reader used for files, so comparing with its result checks
  // cloneState against a real JSON round trip.
  EXPECT_TRUE(json::readFirstValue(text, state).ok());
  return state;
}

class RepositoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<Repository> open() {
    auto repo = Repository::open(path);
    EXPECT_TRUE(repo.ok()) << repo.error().message();
    // On failure it returns null instead of aborting, so callers can ASSERT_TRUE on the result.
    // The error text is already printed by the EXPECT above.
    return repo.ok() ? std::move(repo).value() : nullptr;
  }

  TempDir dir;
  // path is declared after dir and is initialised from it, so swapping the two members would use
  // dir before it is built. A test may point path elsewhere before calling open.
  std::string path = dir.file("state.json");
};

// noChange is a change function that succeeds without changing anything.
Status noChange(State&) { return {}; }

TEST_F(RepositoryTest, MissingFileIsSeededInOwnerOnlyDirectoriesAndReadBackWithoutReseeding) {
  // Neither parent exists, so open must create both a and a/b.
  path = dir.file("a/b/state.json");
  auto repo = open();
  ASSERT_TRUE(repo);
  EXPECT_EQ(permissions(dir.file("a")), 0700u);
  EXPECT_EQ(permissions(dir.file("a/b")), 0700u);
  EXPECT_EQ(permissions(path), 0600u);
  // The seed is written exactly as toIndentedJson renders it.
  EXPECT_EQ(readFile(path), json::toIndentedJson(seedState()));

  ASSERT_TRUE(repo->update([](State& state) {
                    state.people.push_back(Person{.id = "person-new", .name = "Added"});
                    return Status();
                  })
                  .ok());
  auto reopened = open();
  ASSERT_TRUE(reopened);
  // The seed's eight people plus the one added: the reopened file is read back and not seeded
  // again.
  EXPECT_EQ(reopened->snapshot()->people.size(), 9u);
}

TEST_F(RepositoryTest, StateFileIsIndentedAndLeavesEmptyKeysOut) {
  ASSERT_TRUE(open());
  const std::string text = readFile(path);
  EXPECT_TRUE(
      text.starts_with("{\n  \"version\": 1,\n  \"mode\": \"demo\",\n  \"sites\": [\n    {\n"
                       "      \"id\": \"site-north\",\n"));
  // The file ends at the closing brace, with no trailing newline.
  EXPECT_EQ(text.back(), '}');
  // Each block must appear verbatim. This checks indentation, member order, and that members left
  // unset, such as personId on a line crossing, are not written.
  const char* blocks[] = {
      "    {\n"
      "      \"id\": \"site-north-camera-1\",\n"
      "      \"siteId\": \"site-north\",\n"
      "      \"name\": \"Главный вход\",\n"
      "      \"zone\": \"Входная группа\",\n"
      "      \"status\": \"demo\",\n"
      "      \"resolution\": \"2560 × 1440\",\n"
      "      \"recording\": false\n"
      "    },\n",
      "    {\n"
      "      \"id\": \"event-entry-1\",\n"
      "      \"siteId\": \"site-north\",\n"
      "      \"cameraId\": \"site-north-camera-1\",\n"
      "      \"personId\": \"person-1\",\n"
      "      \"type\": \"entry\",\n"
      "      \"occurredAt\": \"2026-10-24T07:58:00+10:00\",\n"
      "      \"reviewStatus\": \"confirmed\",\n"
      "      \"title\": \"Подтверждённый вход · демо\"\n"
      "    },\n",
      "    {\n"
      "      \"id\": \"crossing-0000\",\n"
      "      \"siteId\": \"site-north\",\n"
      "      \"cameraId\": \"site-north-camera-2\",\n"
      "      \"type\": \"line_crossing\",\n"
      "      \"occurredAt\": \"2026-10-24T06:00:00+10:00\",\n"
      "      \"reviewStatus\": \"confirmed\",\n"
      "      \"direction\": \"out\",\n"
      "      \"objectClass\": \"vehicle\",\n"
      "      \"title\": \"Пересечение линии · демо\"\n"
      "    },\n",
      "  \"audit\": [\n"
      "    {\n"
      "      \"id\": \"audit-seed\",\n"
      "      \"at\": \"2026-10-24T00:00:00Z\",\n"
      "      \"actor\": \"demo-seeder\",\n"
      "      \"action\": \"demo.initialized\",\n"
      "      \"targetId\": \"local-demo\",\n"
      "      \"after\": \"fictional_data_only\"\n"
      "    }\n"
      "  ]\n"
      "}",
  };
  for (const char* block : blocks) EXPECT_NE(text.find(block), std::string::npos) << block;
  // Lists and optional members that the seed leaves empty or unset must not appear at all.
  for (const char* absent :
       {"recordingSettings", "\"before\"", "scenarios", "archivedScenarios", "scenarioRuns", "scenarioCursors"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

// cameras is null, people is [], and audit is unset. The three must survive a write and a read as
// distinct values.
TEST_F(RepositoryTest, FileRoundTripKeepsNullAndEmptyListsApart) {
  State state = seedState();
  state.cameras.reset();
  state.people = List<Person>::emptyList();
  state.audit.reset();
  Scenario scenario{.id = "scenario-1", .revision = 1};
  scenario.actions = List<ScenarioAction>::emptyList();
  state.scenarios.push_back(scenario);
  const std::string written = json::toIndentedJson(state);
  ASSERT_NE(written.find("\"cameras\": null,\n  \"people\": [],"), std::string::npos);
  writeFile(path, written);

  auto repo = open();
  ASSERT_TRUE(repo);
  // Reading the file gives back the same State, including which lists are null.
  EXPECT_EQ(*repo->snapshot(), state);
  ASSERT_TRUE(repo->update(noChange).ok());
  // A change that changes nothing rewrites the same bytes, so writing is stable from one read to
  // the next.
  EXPECT_EQ(readFile(path), written);
}

TEST(CloneState, IsTheJsonRoundTrip) {
  State withLists = seedState();
  withLists.cameras.reset();
  withLists.people = List<Person>::emptyList();
  withLists.scenarios = List<Scenario>::emptyList();
  withLists.scenarioRuns.push_back(ScenarioRun{.id = "run-1", .matchedEventIds = List<std::string>::emptyList()});
  State withSettings = seedState();
  withSettings.cameras[0].recordingSettings = defaultRecordingSettings();

  // A default-constructed State is included, so cloneState must also handle a state with no lists
  // set.
  for (const State& state : {seedState(), withLists, withSettings, State{}}) {
    State copy = cloneState(state);
    EXPECT_EQ(copy, readBack(json::toJson(state)));
  }

  // Lists omitted when empty come back never set; `null` and `[]` stay apart.
  State copy = cloneState(withLists);
  // scenarios was set to [] but comes back null. It is one of the lists left out when empty, so
  // the round trip loses the difference and cloneState must lose it too.
  EXPECT_TRUE(copy.scenarios.isNull());
  EXPECT_TRUE(copy.cameras.isNull());
  // people keeps its [] through the clone, unlike scenarios.
  EXPECT_FALSE(copy.people.isNull());
  EXPECT_FALSE(copy.scenarioRuns[0].matchedEventIds.isNull());
  EXPECT_TRUE(copy.scenarioRuns[0].reasons.isNull());

  // Optional records are separate copies or stay absent.
  State settingsCopy = cloneState(withSettings);
  settingsCopy.cameras[0].recordingSettings->zones.push_back(MotionZone{.id = "zone-1"});
  settingsCopy.events[13].confidence = 0.5;
  EXPECT_TRUE(withSettings.cameras[0].recordingSettings->zones.empty());
  // 0.82 is event 13's confidence in the seed. Editing the copy's zone list and event must leave
  // the original as it was.
  EXPECT_EQ(withSettings.events[13].confidence, 0.82);
  // Camera 1's settings stay unset in the copy, so cloneState fills in no defaults.
  EXPECT_FALSE(settingsCopy.cameras[1].recordingSettings.has_value());
}

TEST_F(RepositoryTest, RefusesBadFilesAndLeavesThemUntouched) {
  struct Case {
    const char* content;
    std::string message;  // the start of the error
  };
  // Syntax and type errors carry the kInvalid prefix. A file that parses but has the wrong version
  // or mode, including a bare null, gets a message without it.
  const Case cases[] = {
      {"", std::string(kInvalid) + "unexpected end of JSON input"},
      {R"({"version": 1, "mode": "demo", "sites": [)", std::string(kInvalid)},
      {R"({"version": "1", "mode": "demo"})", std::string(kInvalid)},
      {R"([1, 2])", std::string(kInvalid)},
      {"{\"version\": 1, \"mode\": \"demo\"}\n{}", std::string(kInvalid) + "unexpected data after the top-level value"},
      {R"({"version": 2, "mode": "demo"})", "unsupported repository version or mode"},
      {R"({"version": 1, "mode": "Demo"})", "unsupported repository version or mode"},
      {"null", "unsupported repository version or mode"},
  };
  for (const auto& c : cases) {
    writeFile(path, c.content);
    auto repo = Repository::open(path);
    ASSERT_FALSE(repo.ok()) << c.content;
    EXPECT_TRUE(repo.error().message().starts_with(c.message)) << c.content << " → " << repo.error().message();
    // A refused file is kept byte for byte and is not replaced by the seed.
    EXPECT_EQ(readFile(path), c.content);
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  }
}

TEST_F(RepositoryTest, AcceptsTrailingWhiteSpaceAndDropsUnknownMembersAtTheNextChange) {
  // Whitespace after the value is accepted. "legacy" is unknown, and "Sites" is read into sites.
  writeFile(path, "{\"version\": 1, \"mode\": \"demo\", \"legacy\": {\"x\": [1]}, \"Sites\": []}\n \t\n");
  auto repo = open();
  ASSERT_TRUE(repo);
  EXPECT_FALSE(repo->snapshot()->sites.isNull());  // member names match without regard to case
  ASSERT_TRUE(repo->update(noChange).ok());
  // The rewrite is made from the parsed State, which has no place for legacy, so it disappears.
  EXPECT_EQ(readFile(path).find("legacy"), std::string::npos);
}

TEST_F(RepositoryTest, UnreadableFileIsAnError) {
  // A directory at the path makes open fail with the system's error text, instead of seeding in
  // its place.
  std::filesystem::create_directory(path);
  auto repo = Repository::open(path);
  ASSERT_FALSE(repo.ok());
  EXPECT_EQ(repo.error().message(), "open " + path + ": Is a directory");
}

// Only a regular file is read: a FIFO would wait for a writer for good, and
// a device such as /dev/zero never ends. Each is refused before a byte is
// read, and nothing is written in its place.
TEST_F(RepositoryTest, RefusesAnythingButARegularFileAtOnce) {
  const std::string fifo = dir.file("fifo.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.file("zero.json");
  // A symlink to /dev/zero is followed and refused just like the device it names.
  std::filesystem::create_symlink("/dev/zero", link);
  for (const std::string& special : {fifo, link, std::string("/dev/zero"), std::string("/dev/null")}) {
    auto repo = Repository::open(special);
    ASSERT_FALSE(repo.ok()) << special;
    EXPECT_EQ(repo.error().message(), "open " + special + ": not a regular file");
  }
  // The FIFO and the symlink are left as they were, and nothing is written beside them.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/zero");
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// Reading stops at the first byte that makes the file invalid: what follows
// it, however long or however wrong, changes neither the outcome nor the
// message.
TEST_F(RepositoryTest, RefusesAFileAtItsFirstBadByte) {
  // 300000 bytes follow the bad one. The message must be the same as if the file ended there.
  const std::string later(300000, '!');  // longer than a block read
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {std::string(3, '\0') + later, std::string(kInvalid) + "invalid JSON at byte 0: syntax error"},
      {R"({"version": "1", "mode": )" + later,
       std::string(kInvalid) + "cannot read a string into a field of type integer"},
      {R"({"version": 1, "mode": "demo"} x)" + later,
       std::string(kInvalid) + "unexpected data after the top-level value"},
      {R"({"version": 1, "mode": "demo"})" + std::string(300000, ' ') + "x",
       std::string(kInvalid) + "unexpected data after the top-level value"},
  };
  for (const auto& c : cases) {
    writeFile(path, c.content);
    auto repo = Repository::open(path);
    ASSERT_FALSE(repo.ok()) << c.content.substr(0, 40);
    EXPECT_EQ(repo.error().message(), c.message) << c.content.substr(0, 40);
    // parseState on the whole text gives the same message as open reading from disk, so reading in
    // blocks and parsing a string must agree.
    EXPECT_EQ(parseState(c.content).error().message(), c.message) << c.content.substr(0, 40);
    // EXPECT_TRUE with == keeps a 300 KB string out of the failure output.
    EXPECT_TRUE(readFile(path) == c.content);
  }
}

TEST_F(RepositoryTest, FailedWritesLeaveTheOldFileAndNoTemporaryFile) {
  const std::string old = "old content";
  struct Case {
    const char* name;
    std::string statePath;
    std::function<void()> prepare;
    rlim_t fileSizeLimit;  // 0: none
    std::string failure;   // a part of the error
  };
  // rename fails when a directory stands at the target, and mkdir fails when a file stands where a
  // parent directory should be. The seeded state is expected to be larger than the 4096-byte
  // limit, so the write fails.
  const Case cases[] = {
      {"directory in place of the file", dir.file("taken.json"),
       [&] { std::filesystem::create_directory(dir.file("taken.json")); }, 0, "rename "},
      {"file in place of the directory", dir.file("blocked/state.json"), [&] { writeFile(dir.file("blocked"), old); },
       0, "mkdir " + dir.file("blocked") + ": Not a directory"},
      {"full disk", path, [&] { writeFile(path, old); }, 4096, "write "},
  };
  for (const auto& c : cases) {
    c.prepare();
    Status saved;
    {
      // The limit lives only in this block, so the reads and later cases that follow run without
      // it.
      std::optional<FileSizeLimit> limit;
      if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
      saved = Repository::persist(c.statePath, seedState());
    }
    ASSERT_FALSE(saved.ok()) << c.name;
    EXPECT_NE(saved.error().message().find(c.failure), std::string::npos) << c.name << ": " << saved.error().message();
    EXPECT_TRUE(temporaryFiles(dir.path()).empty()) << c.name;
    // Only the full-disk case leaves a regular file at the path; the other cases have a directory
    // or nothing there.
    if (std::filesystem::is_regular_file(c.statePath)) {
      EXPECT_EQ(readFile(c.statePath), old) << c.name;
    }
  }
}

TEST_F(RepositoryTest, ReadOnlyDirectoryKeepsTheOldFile) {
  // root ignores directory permissions, so the write would not fail.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  writeFile(path, "old content");
  // 0500 makes the directory readable but not writable, so no entry can be created or renamed in
  // it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  Status saved = Repository::persist(path, seedState());
  ::chmod(dir.path().c_str(), 0700);
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().message().find("Permission denied"), std::string::npos) << saved.error().message();
  EXPECT_EQ(readFile(path), "old content");
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

TEST_F(RepositoryTest, FailedChangesAndWritesLeaveMemoryAndFileAsTheyWere) {
  auto repo = open();
  ASSERT_TRUE(repo);
  const std::string text = readFile(path);
  const FileIdentity file = identity(path);
  const auto before = repo->snapshot();

  // The change edits the state and then fails, so neither the snapshot nor the file may show the
  // edit.
  auto reviewThenFail = [](State& state) {
    state.events[0].reviewStatus = "dismissed";
    return Status(Error::notFound());
  };
  Status failed = repo->update(reviewThenFail);
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().is(ErrorKind::notFound));
  // The same inode and modification time, so the file was not rewritten at all.
  EXPECT_TRUE(sameFile(identity(path), file));
  // Pointers are compared, so the very same snapshot object must still be installed.
  EXPECT_EQ(repo->snapshot(), before);

  {
    // This change succeeds but its write fails, so the new state must not be installed either.
    FileSizeLimit fullDisk(4096);
    EXPECT_FALSE(repo->update([](State& state) {
                       state.events[0].reviewStatus = "dismissed";
                       return Status();
                     })
                     .ok());
  }
  EXPECT_EQ(readFile(path), text);
  EXPECT_EQ(repo->snapshot(), before);

  // A change that changes nothing still rewrites the file.
  ASSERT_TRUE(repo->update(noChange).ok());
  // A new identity with identical bytes: the file was replaced, not skipped.
  EXPECT_FALSE(sameFile(identity(path), file));
  EXPECT_EQ(readFile(path), text);
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

TEST_F(RepositoryTest, SnapshotsShowDefaultSettingsWhileTheFileKeepsTheKeyAbsent) {
  auto repo = open();
  ASSERT_TRUE(repo);
  const auto seeded = repo->snapshot();
  // Cameras whose file entry has no settings show the defaults in a snapshot.
  for (const Camera& camera : seeded->cameras) EXPECT_EQ(camera.recordingSettings, defaultRecordingSettings());

  RecordingSettings saved = defaultRecordingSettings();
  saved.mode = "motion";
  ASSERT_TRUE(repo->update([&](State& state) {
                    state.cameras[1].recordingSettings = saved;
                    state.events[0].reviewStatus = "dismissed";
                    return Status();
                  })
                  .ok());

  const auto changed = repo->snapshot();
  for (std::size_t i = 0; i < changed->cameras.size(); ++i) {
    // Index 1 is site-north-camera-2, the only camera given settings.
    EXPECT_EQ(changed->cameras[i].recordingSettings, i == 1 ? saved : defaultRecordingSettings()) << i;
  }
  EXPECT_EQ(changed->events[0].reviewStatus, "dismissed");
  // A snapshot taken earlier is a view of its own moment.
  EXPECT_EQ(seeded->events[0].reviewStatus, "confirmed");
  EXPECT_EQ(seeded->cameras[1].recordingSettings, defaultRecordingSettings());

  const std::string text = readFile(path);
  // The key must appear exactly once, between camera 2's id and camera 3's, so only the camera
  // that was changed stores it.
  const std::size_t first = text.find("\"recordingSettings\"");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("\"recordingSettings\"", first + 1), std::string::npos);
  EXPECT_LT(text.find("site-north-camera-2"), first);
  EXPECT_GT(text.find("site-north-camera-3"), first);
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

TEST_F(RepositoryTest, ConcurrentChangesApplyOneAfterAnother) {
  auto repo = open();
  ASSERT_TRUE(repo);
  constexpr int kWriters = 2, kChanges = 5;
  auto appendEntries = [&] {
    for (int i = 0; i < kChanges; ++i) {
      AuditEntry entry = Repository::audit("test.change", "local-demo", "", "");
      EXPECT_TRUE(repo->update([&](State& state) {
                        state.audit.push_back(entry);
                        return Status();
                      })
                      .ok());
    }
  };
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) writers.emplace_back(appendEntries);
  for (auto& writer : writers) writer.join();

  // One for the seed's audit entry plus 2 × 5 appended, so no change was lost between the two
  // writers.
  EXPECT_EQ(repo->snapshot()->audit.size(), 1u + kWriters * kChanges);
  auto reopened = open();
  ASSERT_TRUE(reopened);
  // The reopened file holds what memory holds, so every change reached the disk too.
  EXPECT_EQ(*reopened->snapshot(), *repo->snapshot());
}

// A change waits for the lock and the disk, so it may run only where changes
// are queued: a thread that serves every connection, or answers reads, is
// refused, and nothing changes.
TEST_F(RepositoryTest, ChangesRunOnlyWhereChangesAreQueued) {
  auto repo = open();
  ASSERT_TRUE(repo);
  // io and reader threads are refused, while change threads and unmarked threads run the change.
  const struct {
    ServingThread thread;
    bool runs;
  } cases[] = {
      {ServingThread::io, false},
      {ServingThread::reader, false},
      {ServingThread::change, true},
      {ServingThread::none, true},
  };
  for (const auto& c : cases) {
    const auto before = repo->snapshot();
    // Each case marks a new thread, so the mark cannot carry into the next case or onto the test's
    // own thread.
    std::thread([&] {
      markServingThread(c.thread);
      Status changed = repo->update([](State& state) {
        state.audit.push_back(Repository::audit("test.change", "local-demo", "", ""));
        return Status();
      });
      EXPECT_EQ(changed.ok(), c.runs) << static_cast<int>(c.thread);
    }).join();
    // Pointers are compared, so a refused change installs no new state.
    EXPECT_EQ(repo->snapshot() != before, c.runs) << static_cast<int>(c.thread);
  }
}

// A review takes the copy of the events that the repository makes in the
// background after a change to them, and only a copy of exactly the events
// it changes: every change stays applied to the one before it.
TEST_F(RepositoryTest, ReviewsInARowEachApplyToTheStateBefore) {
  auto repo = open();
  ASSERT_TRUE(repo);
  const List<Event> seeded = repo->snapshot()->events;
  ASSERT_GE(seeded.size(), 3u);
  // 20 ms gives the repository time to make its background copy after a review.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  // Each review turns the event's status over, so that every one changes it.
  auto turnOver = [&](std::size_t at) {
    const Event& event = repo->snapshot()->events[at];
    const bool confirmed = event.reviewStatus == "confirmed";
    EXPECT_TRUE(repo->review(event.id, confirmed ? "dismiss" : "confirm").ok()) << at;
    return confirmed ? "dismissed" : "confirmed";
  };

  turnOver(0);
  settle();
  const std::string second = turnOver(1);
  settle();
  // This installs a state that the background copy was not made from.
  ASSERT_TRUE(repo->update([](State& state) {
                    state.events[2].title = "Изменено между проверками";
                    return Status();
                  })
                  .ok());
  // At once: the copy made after the review before no longer fits.
  const std::string third = turnOver(2);
  // Event 0 is reviewed a second time, on top of both earlier changes.
  const std::string first = turnOver(0);

  const auto& events = repo->snapshot()->events;
  EXPECT_EQ(events[0].reviewStatus, first);
  EXPECT_EQ(events[1].reviewStatus, second);
  EXPECT_EQ(events[2].reviewStatus, third);
  EXPECT_EQ(events[2].title, "Изменено между проверками");
  // Events after the first three are touched by no review and must equal the seed.
  for (std::size_t i = 3; i < seeded.size(); ++i) EXPECT_EQ(events[i], seeded[i]) << i;
  auto reopened = open();
  ASSERT_TRUE(reopened);
  EXPECT_EQ(*reopened->snapshot(), *repo->snapshot());
}

// NoFlushFileSystem skips the flushes to stable storage, for tests about
// memory that write the state file many times.
class NoFlushFileSystem : public FileSystem {
 public:
  // Both flushes report success without flushing, so the many writes in the concurrency test stay
  // fast.
  int sync(int) const override { return 0; }
  int syncDirectory(const char*) const override { return 0; }
};

// Readers take snapshots and read their lists and event digests while two
// writers install new states: appended audit entries (which the lists append
// in place, behind what older snapshots see), appended events (a new digest)
// and overwritten events (a detached list). Each reader checks that what it
// sees is one whole state; the ThreadSanitizer build (make test-tsan) checks
// that no read overlaps a write.
TEST_F(RepositoryTest, ReadersSeeWholeStatesWhileUpdatesInstall) {
  NoFlushFileSystem fs;
  auto opened = Repository::open(path, fs);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  Repository& repo = *opened.value();
  // Each reader runs at least 20 rounds and keeps going while any writer is left, up to 2000
  // rounds, so it overlaps the writes without running forever.
  constexpr int kWriters = 2, kChanges = 24, kReaders = 3, kMinReads = 20, kMaxReads = 2000;

  std::atomic<int> writersLeft = kWriters;
  auto write = [&](int writer) {
    for (int i = 0; i < kChanges; ++i) {
      std::string mark = std::to_string(writer) + "-" + std::to_string(i);
      Status changed = repo.update([&](State& state) {
        // i % 3 cycles the change kinds: 0 appends an audit entry, 1 appends a copy of the first
        // event under a new id, and 2 retitles an existing event in place.
        switch (i % 3) {
          case 0: state.audit.push_back(Repository::audit("test.change", mark, "", "")); break;
          case 1: {
            Event event = state.events.front();
            event.id = "event-" + mark;
            state.events.push_back(std::move(event));
            break;
          }
          // The index wraps at the current event count, so it stays in range as events grow.
          default: state.events[static_cast<std::size_t>(i) % state.events.size()].title = "title " + mark; break;
        }
        return Status();
      });
      EXPECT_TRUE(changed.ok()) << changed.error().message();
    }
    --writersLeft;
  };
  auto read = [&] {
    std::size_t lastAudit = 0, lastEvents = 0;
    for (int round = 0; round < kMaxReads && (round < kMinReads || writersLeft > 0); ++round) {
      std::shared_ptr<const State> state = repo.snapshot();
      // Snapshots never go back to an older state.
      EXPECT_GE(state->audit.size(), lastAudit);
      EXPECT_GE(state->events.size(), lastEvents);
      lastAudit = state->audit.size();
      lastEvents = state->events.size();
      for (const AuditEntry& entry : state->audit) EXPECT_FALSE(entry.id.empty());
      // The digest describes exactly the state it came with.
      const EventDigest* digest = EventDigest::of(*state);
      ASSERT_NE(digest, nullptr);
      std::size_t feed = 0;
      // The feed is expected to hold every event except line crossings.
      for (const Event& event : state->events) feed += event.type != "line_crossing";
      ASSERT_EQ(digest->feed().size(), feed);
      for (std::size_t i = 0; i < feed; ++i) EXPECT_FALSE(digest->feed()[i].id.empty());
      for (const Person& person : state->people) {
        // A person's timeline may hold only events that carry that person's id.
        for (const TimedEvent& timed : digest->timelines().eventsOf(person.id))
          EXPECT_EQ(timed.event->personId, person.id);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) threads.emplace_back(write, w);
  for (int r = 0; r < kReaders; ++r) threads.emplace_back(read);
  for (auto& thread : threads) thread.join();

  std::shared_ptr<const State> last = repo.snapshot();
  // Events grow only when i % 3 == 1, which is 8 of 24 changes per writer, so two writers add 16
  // to the seed's count.
  EXPECT_EQ(last->events.size(), seedState().events.size() + kWriters * (kChanges / 3));
}

TEST(NewId, IsThePrefixAnd24RandomHexDigits) {
  const std::string a = newID("camera-");
  const std::string b = newID("camera-");
  // Two calls must differ, and each must be the prefix followed by exactly 24 lowercase hex
  // digits.
  EXPECT_NE(a, b);
  const std::regex form("camera-[0-9a-f]{24}");
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_TRUE(std::regex_match(b, form)) << b;
}

TEST(Audit, StampsTheCurrentTimeAndTheLocalOperator) {
  const AuditEntry entry = Repository::audit("event.review", "event-exit-3", "", "confirmed");
  EXPECT_TRUE(std::regex_match(entry.id, std::regex("audit-[0-9a-f]{24}"))) << entry.id;
  // The time is UTC to the second, ending in Z.
  EXPECT_TRUE(std::regex_match(entry.at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << entry.at;
  EXPECT_EQ(entry.actor, "local-demo-operator");
  EXPECT_EQ(entry.action, "event.review");
  EXPECT_EQ(entry.targetId, "event-exit-3");
  // An empty before field is left out of the JSON, not written as an empty string.
  EXPECT_EQ(json::toJson(entry).find("before"), std::string::npos);
  EXPECT_EQ(entry.after, "confirmed");
}

}  // namespace
}  // namespace lumakor
