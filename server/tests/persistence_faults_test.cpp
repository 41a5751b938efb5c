// What a client sees when the state file cannot be written: every writing
// route answers its own 500, and memory, the file and the directory keep the
// previous state. Each step of a write is made to fail in turn through the
// repository's file-system interface; a read-only directory and a full disk
// are the real thing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/application.h"
#include "demo_app.h"
#include "json/reader.h"
#include "json/writer.h"
#include "repository/file_system.h"
#include "repository/repository.h"
#include "scenario_samples.h"
#include "seed/seed.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

using testing::errorCode;
using testing::postJson;
using testing::readFile;
using testing::TempDir;
using testing::temporaryFiles;

// The steps of a write, in the order they happen.
enum class Step { none, createDirectory, createTemporary, setPermissions, write, sync, close, rename, syncDirectory };

const char* stepName(Step step) {
  constexpr const char* kNames[] = {
      "none",  "create directory", "create temporary file", "set permissions", "write", "flush",
      "close", "rename",           "flush directory"};
  return kNames[static_cast<int>(step)];
}

// FailingFileSystem is the real file system except for the one step named by
// `failing`, which fails the way a sick disk or a full one makes it fail.
class FailingFileSystem : public FileSystem {
 public:
  Step failing = Step::none;
  // The steps made, in order, with the path or descriptor they were made on.
  mutable std::vector<std::string> made;

  int status(const char* path, struct stat& info) const override {
    // The directory looks missing, so that creating it is tried.
    if (failing == Step::createDirectory) return fail(ENOENT);
    return FileSystem::status(path, info);
  }
  int makeDirectory(const char* path, mode_t mode) const override {
    record(Step::createDirectory, path);
    if (failing == Step::createDirectory) return fail(EACCES);
    return FileSystem::makeDirectory(path, mode);
  }
  int createExclusive(const char* path, mode_t mode) const override {
    record(Step::createTemporary, path);
    if (failing == Step::createTemporary) return fail(EMFILE);
    return FileSystem::createExclusive(path, mode);
  }
  int setPermissions(int fd, mode_t mode) const override {
    record(Step::setPermissions, "");
    if (failing == Step::setPermissions) return fail(EPERM);
    return FileSystem::setPermissions(fd, mode);
  }
  // A disk that fills up mid-file: the first block is written, then nothing.
  ssize_t write(int fd, const void* data, std::size_t size) const override {
    if (made.empty() || made.back() != stepName(Step::write)) record(Step::write, "");
    if (failing != Step::write) return FileSystem::write(fd, data, size);
    if (::lseek(fd, 0, SEEK_CUR) > 0) return fail(ENOSPC);
    return FileSystem::write(fd, data, std::min<std::size_t>(size, 4096));
  }
  int sync(int fd) const override {
    record(Step::sync, "");
    if (failing == Step::sync) return fail(EIO);
    return FileSystem::sync(fd);
  }
  // As on Linux, the descriptor is released even when close reports an error.
  int close(int fd) const override {
    record(Step::close, "");
    int result = FileSystem::close(fd);
    return failing == Step::close ? fail(EIO) : result;
  }
  int rename(const char* from, const char* to) const override {
    record(Step::rename, to);
    if (failing == Step::rename) return fail(EXDEV);
    return FileSystem::rename(from, to);
  }
  int syncDirectory(const char* path) const override {
    record(Step::syncDirectory, path);
    if (failing == Step::syncDirectory) return fail(EIO);
    return FileSystem::syncDirectory(path);
  }

 private:
  void record(Step step, std::string_view on) const {
    std::string entry = stepName(step);
    if (!on.empty()) entry.append(" ").append(on);
    made.push_back(std::move(entry));
  }
  static int fail(int error) {
    errno = error;
    return -1;
  }
};

// The camera of the seed that the scenarios watch.
constexpr const char* kCamera = "site-north-camera-1";

Scenario seedScenario() {
  Scenario s = samples::scenario();
  s.cameraId = kCamera;
  return s;
}

std::string revisionBody(std::int64_t revision) { return "{\"revision\":" + std::to_string(revision) + "}"; }

std::string simulationBody(std::int64_t revision) {
  ScenarioEvent event = samples::event("test-1");
  event.cameraId = kCamera;
  return "{\"revision\":" + std::to_string(revision) + ",\"events\":[" + json::toJson(event) + "]}";
}

// A writing request and the answer it gets when the state file is not written.
struct WritingRoute {
  const char* name;
  std::function<http::Response(const application&, Repository&)> call;
  const char* message;
};

// A repository with its state file in its own directory, scenarios for each
// scenario route, and the application over it.
class PersistenceFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // A history long enough that each write takes the text of its earlier
    // entries from the write before, failed writes included.
    State initial = seedState();
    for (int i = 0; i < 100; ++i) initial.audit.push_back(Repository::audit("test.history", "local-demo", "", ""));
    testing::writeFile(path, json::toIndentedJson(initial));
    auto opened = Repository::open(path, fs);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    repo = std::move(opened).value();
    app = std::make_unique<const application>(*repo, "", nullptr);

    // Each scenario route works on its own scenario, so that after recovery
    // they all succeed in turn.
    std::string simulated = saved();
    std::string archivedNow = saved();
    std::string updated = saved();
    std::string archived = saved();
    ASSERT_EQ(app->archiveScenario(postJson("", revisionBody(1), archived), *repo).status, 200);

    const std::string person = R"({"name":"Анна Петрова","role":"","department":"Охрана"})";
    const std::string camera = R"({"name":"Двор","siteId":"site-north","zone":"Двор","resolution":""})";
    const std::string settings = json::toJson(defaultRecordingSettings());
    Scenario update = seedScenario();
    update.id = updated;
    update.revision = 1;
    routes = {
        {"review",
         [](const application& a, Repository& store) {
           return a.review(postJson("", R"({"decision":"dismiss"})", "event-entry-1"), store);
         },
         "Could not save the operation"},
        {"person", [=](const application& a, Repository& store) { return a.createPerson(postJson("", person), store); },
         "Could not save the person"},
        {"camera", [=](const application& a, Repository& store) { return a.createCamera(postJson("", camera), store); },
         "Could not save the camera"},
        {"recording settings",
         [=](const application& a, Repository& store) {
           return a.saveRecordingSettings(postJson("", settings, kCamera), store);
         },
         "Не удалось сохранить настройки"},
        {"scenario create",
         [](const application& a, Repository& store) {
           return a.saveScenario(postJson("", json::toJson(seedScenario())), store);
         },
         "Не удалось сохранить операцию."},
        {"scenario update",
         [=](const application& a, Repository& store) {
           return a.saveScenario(postJson("", json::toJson(update)), store);
         },
         "Не удалось сохранить операцию."},
        {"scenario simulate",
         [=](const application& a, Repository& store) {
           return a.simulateScenario(postJson("", simulationBody(1), simulated), store);
         },
         "Не удалось сохранить операцию."},
        {"scenario archive",
         [=](const application& a, Repository& store) {
           return a.archiveScenario(postJson("", revisionBody(1), archivedNow), store);
         },
         "Не удалось сохранить операцию."},
        {"scenario restore",
         [=](const application& a, Repository& store) {
           return a.restoreScenario(postJson("", revisionBody(1), archived), store);
         },
         "Не удалось сохранить операцию."},
    };
  }

  // saved creates a scenario and returns its id.
  std::string saved() {
    http::Response response = app->saveScenario(postJson("", json::toJson(seedScenario())), *repo);
    Scenario stored;
    EXPECT_EQ(response.status, 201) << response.body;
    EXPECT_TRUE(json::readFirstValue(response.body, stored).ok()) << response.body;
    return stored.id;
  }

  // expectRefusedWithNothingChanged runs every writing route and checks that
  // each got its 500 and left no trace.
  void expectRefusedWithNothingChanged(const std::string& context) {
    const std::string text = readFile(path);
    const auto before = repo->snapshot();
    for (const auto& route : routes) {
      http::Response response = route.call(*app, *repo);
      EXPECT_EQ(response.status, 500) << context << ", " << route.name << ": " << response.body;
      EXPECT_EQ(response.body, json::toJson(http::ErrorEnvelope{{"persistence_failed", route.message}}) + "\n")
          << context << ", " << route.name;
      EXPECT_EQ(repo->snapshot(), before) << context << ", " << route.name;
      EXPECT_EQ(readFile(path), text) << context << ", " << route.name;
      EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>()) << context << ", " << route.name;
    }
  }

  // expectFileAgreesWithMemory checks that a fresh start on the file shows
  // what the running repository shows.
  void expectFileAgreesWithMemory(const std::string& context) {
    auto reopened = Repository::open(path);
    ASSERT_TRUE(reopened.ok()) << context << ": " << reopened.error().message();
    EXPECT_EQ(*reopened.value()->snapshot(), *repo->snapshot()) << context;
  }

  TempDir dir;
  std::string path = dir.file("state.json");
  FailingFileSystem fs;
  std::unique_ptr<Repository> repo;
  std::unique_ptr<const application> app;
  std::vector<WritingRoute> routes;
};

TEST_F(PersistenceFaults, EveryFailedStepAnswers500AndKeepsThePreviousState) {
  const struct {
    Step step;
    const char* failure;  // how the write's error begins
  } steps[] = {
      {Step::createDirectory, "mkdir "},
      {Step::createTemporary, "open "},
      {Step::setPermissions, "chmod "},
      {Step::write, "write "},
      {Step::sync, "sync "},
      {Step::close, "close "},
      {Step::rename, "rename "},
  };
  for (const auto& s : steps) {
    fs.failing = s.step;
    Status direct = Repository::persist(path, *repo->snapshot(), fs);
    ASSERT_FALSE(direct.ok()) << stepName(s.step);
    EXPECT_TRUE(direct.error().message().starts_with(s.failure)) << direct.error().message();
    expectRefusedWithNothingChanged(stepName(s.step));
  }
  // Once the disk is well again the same changes go through.
  fs.failing = Step::none;
  for (const auto& route : routes) EXPECT_LT(route.call(*app, *repo).status, 300) << route.name;
  expectFileAgreesWithMemory("after recovery");
}

TEST_F(PersistenceFaults, AFailedDirectoryFlushAfterTheRenameStillSaves) {
  // The new file is complete and in place when the directory is flushed; the
  // change is answered as saved, and memory and file agree.
  fs.failing = Step::syncDirectory;
  http::Response created = routes[1].call(*app, *repo);
  EXPECT_EQ(created.status, 201) << created.body;
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  expectFileAgreesWithMemory(stepName(Step::syncDirectory));
}

// The file is flushed before it is renamed over the old one, and the
// directory after: a power loss then leaves the old state or the new one.
TEST_F(PersistenceFaults, AWriteFlushesTheFileRenamesItThenFlushesTheDirectory) {
  fs.made.clear();
  http::Response created = routes[1].call(*app, *repo);
  ASSERT_EQ(created.status, 201) << created.body;
  ASSERT_FALSE(fs.made.empty());
  const std::string temporary = fs.made.front();
  EXPECT_TRUE(temporary.starts_with(stepName(Step::createTemporary) + std::string(" ") + dir.path() + "/.state-"))
      << temporary;
  EXPECT_THAT(fs.made, ::testing::ElementsAre(temporary, stepName(Step::setPermissions), stepName(Step::write),
                                              stepName(Step::sync), stepName(Step::close),
                                              stepName(Step::rename) + std::string(" ") + path,
                                              stepName(Step::syncDirectory) + std::string(" ") + dir.path()));
}

TEST_F(PersistenceFaults, ReadOnlyDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  expectRefusedWithNothingChanged("read-only directory");
  ::chmod(dir.path().c_str(), 0700);
}

// TmpfsMount mounts a small tmpfs on a directory for as long as it lives.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& target, std::size_t bytes) : target_(target) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::string target_;
  bool mounted_ = false;
  std::string error_;
};

// fill writes to `path` until the file system has no room left.
void fill(const std::string& path) {
  std::ofstream filler(path, std::ios::binary);
  const std::string block(65536, 'x');
  while (filler.write(block.data(), block.size())) {
  }
  // The stream buffers; what is left of the last block goes byte by byte.
  filler.clear();
  filler.rdbuf()->pubsetbuf(nullptr, 0);
  while (filler.put('x')) {
  }
}

TEST(FullDisk, AChangeAnswers500AndTheOldFileStaysWhole) {
  TempDir dir;
  const std::string mountPoint = dir.file("disk");
  std::filesystem::create_directory(mountPoint);
  TmpfsMount disk(mountPoint, 4 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root): " << disk.error();

  const std::string path = mountPoint + "/state.json";
  auto opened = Repository::open(path);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  auto repo = std::move(opened).value();
  const application app(*repo, "", nullptr);
  const std::string person = R"({"name":"Анна Петрова","role":"","department":"Охрана"})";
  ASSERT_EQ(app.createPerson(postJson("", person), *repo).status, 201);

  const std::string text = readFile(path);
  const auto before = repo->snapshot();
  fill(mountPoint + "/filler");
  http::Response refused = app.createPerson(postJson("", person), *repo);
  EXPECT_EQ(refused.status, 500) << refused.body;
  EXPECT_EQ(errorCode(refused), "persistence_failed");
  EXPECT_EQ(repo->snapshot(), before);
  EXPECT_EQ(readFile(path), text);
  EXPECT_TRUE(temporaryFiles(mountPoint).empty());

  // Room again: the next change is saved.
  std::filesystem::remove(mountPoint + "/filler");
  EXPECT_EQ(app.createPerson(postJson("", person), *repo).status, 201);
  EXPECT_EQ(repo->snapshot()->people.size(), before->people.size() + 1);
}

}  // namespace
}  // namespace lumakor
