// Many clients at once against the real binary: mixed reads and writes over
// kept-alive connections for a while, then the audit log and the state file
// must account for exactly the changes the clients were told about.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "demo_process.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/state.h"

namespace lumakor::e2e {
namespace {

constexpr int kClients = 32;
// How long the clients run; LUMAKOR_LOAD_SECONDS asks for a longer soak.
constexpr int kDefaultRunSeconds = 10;
constexpr const char* kRunSecondsVariable = "LUMAKOR_LOAD_SECONDS";
// Scenarios that several clients race to update, each shared by a group.
constexpr int kContendedScenarios = 4;
// Events that only one client reviews, so it knows each review's effect.
constexpr std::size_t kOwnEventsPerClient = 6;
// Events that every client may review, always towards the status the event
// did not have at the start: only the first of those reviews changes anything.
constexpr std::size_t kSharedEvents = 4;
constexpr std::string_view kScenarioCamera = "site-north-camera-1";
// A client stops after this many failures; the first ones tell the story.
constexpr std::size_t kFailuresPerClient = 5;

// The kinds of request the clients send.
enum class Kind { bootstrap, review, sharedReview, person, scenarioList, scenarioSave, scenarioRun, motion, settings };
constexpr std::string_view kKindNames[] = {"bootstrap",    "review",        "shared review",
                                           "person",       "scenario list", "scenario save",
                                           "scenario run", "motion",        "settings save"};

std::string_view nameOf(Kind kind) { return kKindNames[static_cast<int>(kind)]; }

// Answers read back into records; members the test does not need are skipped.
struct AuditAnswer {
  List<AuditEntry> entries;
  static constexpr auto jsonFields() { return std::tuple{json::field("entries", &AuditAnswer::entries)}; }
};
struct ReviewAnswer {
  Event event;
  static constexpr auto jsonFields() { return std::tuple{json::field("event", &ReviewAnswer::event)}; }
};
struct ScenarioListAnswer {
  List<Scenario> scenarios;
  List<Scenario> templates;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("scenarios", &ScenarioListAnswer::scenarios),
                      json::field("templates", &ScenarioListAnswer::templates)};
  }
};
struct SettingsAnswer {
  RecordingSettings settings;
  static constexpr auto jsonFields() { return std::tuple{json::field("settings", &SettingsAnswer::settings)}; }
};

template <class T>
bool readJson(std::string_view text, T& target) {
  return json::readFirstValue(text, target, {json::UnknownMembers::ignore}).ok();
}

// A review whose answer said it changed the event's status.
struct StatusChange {
  std::string eventId;
  std::string before;
  std::string after;
};

// A save quoting `revision` of a contended scenario, and its answer.
struct SaveAttempt {
  std::string scenarioId;
  std::int64_t revision = 0;
  int status = 0;
};

// What one client did and was told.
struct ClientLog {
  std::map<Kind, std::map<int, int>> answers;  // kind -> status -> count
  std::map<Kind, Clock::duration> slowest;
  std::vector<StatusChange> changes;     // its own events' effective reviews, in order
  std::set<std::string> sharedReviewed;  // shared events it reviewed successfully
  std::vector<std::string> people;       // ids of the people it created
  std::vector<SaveAttempt> saves;
  int settingsChanges = 0;  // settings saves that changed the stored settings
  std::vector<std::string> failures;
};

// What the clients share, fixed before they start.
struct Plan {
  std::vector<std::vector<Event>> ownEvents;  // per client
  std::vector<Event> sharedEvents;
  std::vector<std::string> cameras;    // client i < cameras.size() owns cameras[i]'s settings
  std::vector<std::string> contended;  // scenario ids
  std::string runScenario;             // a scenario only ever run, at revision 1
  std::string runBody;
  Clock::time_point end;
};

// reviewBody asks for the review status `after`.
std::string reviewBody(std::string_view after) {
  return after == "confirmed" ? R"({"decision":"confirm"})" : R"({"decision":"dismiss"})";
}

// flipped is the review status that changes an event whose status is `status`.
std::string flipped(std::string_view status) { return status == "confirmed" ? "dismissed" : "confirmed"; }

std::string settingsBody(std::string_view mode) {
  RecordingSettings settings = defaultRecordingSettings();
  settings.mode = mode;
  return json::toJson(settings);
}

// LoadClient is one client thread: a kept-alive connection and a random mix
// of requests until the plan's end.
class LoadClient {
 public:
  // Each client draws from a fixed seed of its own, so runs mix the same way.
  LoadClient(const Plan& plan, int index) : plan_(plan), index_(index), random_(static_cast<unsigned>(index) * 7919u) {
    own_ = plan.ownEvents[static_cast<std::size_t>(index)];
  }

  ClientLog run() {
    while (Clock::now() < plan_.end && log_.failures.size() < kFailuresPerClient) step();
    return std::move(log_);
  }

 private:
  // step sends one request, picked at random with these weights.
  void step() {
    int pick = std::uniform_int_distribution<int>(0, 15)(random_);
    if (pick < 2) return bootstrap();
    if (pick < 5) return review();
    if (pick < 6) return sharedReview();
    if (pick < 8) return person();
    if (pick < 11) return scenarioSave();
    if (pick < 13) return scenarioRun();
    if (pick < 14) return motion();
    return settings();
  }

  void bootstrap() { expect(Kind::bootstrap, ask(Kind::bootstrap, requestText("GET", "/api/v1/bootstrap")), {200}); }

  void scenarioRun() {
    std::string target = "/api/v1/scenarios/" + plan_.runScenario + "/simulate";
    expect(Kind::scenarioRun, ask(Kind::scenarioRun, requestText("POST", target, plan_.runBody)), {200});
  }

  // ask sends one request and tallies the answer; "" when there was none.
  std::string ask(Kind kind, const std::string& request) {
    if (!client_.connected() || !client_.send(request)) {
      log_.failures.push_back(std::string(nameOf(kind)) + ": could not send");
      return {};
    }
    Clock::time_point start = Clock::now();
    std::string answer = client_.readAnswer();
    Clock::duration took = Clock::now() - start;
    int status = statusOf(answer);
    ++log_.answers[kind][status];
    log_.slowest[kind] = std::max(log_.slowest[kind], took);
    if (status == 0) log_.failures.push_back(std::string(nameOf(kind)) + ": no answer");
    if (status >= 500) log_.failures.push_back(std::string(nameOf(kind)) + ": " + answer);
    return answer;
  }

  bool expect(Kind kind, const std::string& answer, std::initializer_list<int> statuses) {
    int status = statusOf(answer);
    if (std::find(statuses.begin(), statuses.end(), status) != statuses.end()) return true;
    if (status != 0 && status < 500) log_.failures.push_back(std::string(nameOf(kind)) + ": " + answer);
    return false;
  }

  void review() {
    Event& event = own_[std::uniform_int_distribution<std::size_t>(0, own_.size() - 1)(random_)];
    std::string after = std::bernoulli_distribution(0.5)(random_) ? "confirmed" : "dismissed";
    std::string answer =
        ask(Kind::review, requestText("POST", "/api/v1/events/" + event.id + "/review", reviewBody(after)));
    if (!expect(Kind::review, answer, {200})) return;
    ReviewAnswer reviewed;
    if (!readJson(body(answer), reviewed) || reviewed.event.reviewStatus != after) {
      log_.failures.push_back("review answer: " + answer.substr(0, 300));
      return;
    }
    if (event.reviewStatus != after) log_.changes.push_back({event.id, event.reviewStatus, after});
    event.reviewStatus = after;
  }

  void sharedReview() {
    const Event& event = plan_.sharedEvents[std::uniform_int_distribution<std::size_t>(0, kSharedEvents - 1)(random_)];
    std::string answer = ask(Kind::sharedReview, requestText("POST", "/api/v1/events/" + event.id + "/review",
                                                             reviewBody(flipped(event.reviewStatus))));
    if (expect(Kind::sharedReview, answer, {200})) log_.sharedReviewed.insert(event.id);
  }

  void person() {
    std::string name = "Нагрузка " + std::to_string(index_) + "-" + std::to_string(++people_);
    std::string answer = ask(Kind::person, requestText("POST", "/api/v1/people",
                                                       R"({"name":")" + name + R"(","role":"","department":"QA"})"));
    if (!expect(Kind::person, answer, {201})) return;
    Person created;
    if (!readJson(body(answer), created) || created.name != name) {
      log_.failures.push_back("person answer: " + answer.substr(0, 300));
      return;
    }
    log_.people.push_back(created.id);
  }

  // scenarioSave reads the group's scenario and saves it from the revision
  // read; the other clients of the group race for the same revision.
  void scenarioSave() {
    const std::string& id = plan_.contended[static_cast<std::size_t>(index_ % kContendedScenarios)];
    std::string list = ask(Kind::scenarioList, requestText("GET", "/api/v1/scenarios"));
    ScenarioListAnswer scenarios;
    if (!expect(Kind::scenarioList, list, {200}) || !readJson(body(list), scenarios)) return;
    auto found = std::find_if(scenarios.scenarios.begin(), scenarios.scenarios.end(),
                              [&](const Scenario& s) { return s.id == id; });
    if (found == scenarios.scenarios.end()) {
      log_.failures.push_back("scenario " + id + " not listed");
      return;
    }
    Scenario edited = *found;
    edited.name = "Гонка " + std::to_string(index_) + " r" + std::to_string(edited.revision);
    std::string answer = ask(Kind::scenarioSave, requestText("POST", "/api/v1/scenarios", json::toJson(edited)));
    log_.saves.push_back({id, found->revision, statusOf(answer)});
    if (!expect(Kind::scenarioSave, answer, {200, 409})) return;
    Scenario saved;
    if (statusOf(answer) == 200 && (!readJson(body(answer), saved) || saved.revision != found->revision + 1)) {
      log_.failures.push_back("save answer: " + answer.substr(0, 300));
    }
    if (statusOf(answer) == 409 && body(answer).find("\"scenario_revision_conflict\"") == std::string::npos) {
      log_.failures.push_back("conflict answer: " + answer);
    }
  }

  void motion() {
    const std::string& camera =
        plan_.cameras[std::uniform_int_distribution<std::size_t>(0, plan_.cameras.size() - 1)(random_)];
    std::string answer = ask(Kind::motion, requestText("POST", "/api/v1/cameras/" + camera + "/motion/simulate",
                                                       R"({"sample":{"point":{"x":0.5,"y":0.5},"objectClass":"person",)"
                                                       R"("confidence":0.9,"motionPercent":10,"durationMs":1000}})"));
    expect(Kind::motion, answer, {200});
  }

  // settings saves the owned camera's settings in one of two modes; a save
  // in the mode it already has changes nothing.
  void settings() {
    if (static_cast<std::size_t>(index_) >= plan_.cameras.size()) return bootstrap();
    std::string mode = std::bernoulli_distribution(0.5)(random_) ? "motion" : "off";
    const std::string& camera = plan_.cameras[static_cast<std::size_t>(index_)];
    std::string answer = ask(
        Kind::settings, requestText("POST", "/api/v1/cameras/" + camera + "/recording-settings", settingsBody(mode)));
    if (!expect(Kind::settings, answer, {200})) return;
    SettingsAnswer saved;
    if (!readJson(body(answer), saved) || saved.settings.mode != mode) {
      log_.failures.push_back("settings answer: " + answer.substr(0, 300));
      return;
    }
    if (mode != settingsMode_) ++log_.settingsChanges;
    settingsMode_ = mode;
  }

  const Plan& plan_;
  int index_;
  std::mt19937 random_;
  Client client_;
  std::vector<Event> own_;
  std::string settingsMode_ = "off";  // seed cameras show the defaults
  int people_ = 0;
  ClientLog log_;
};

int runSeconds() {
  const char* text = std::getenv(kRunSecondsVariable);
  int seconds = text == nullptr ? 0 : std::atoi(text);
  return std::max(seconds, kDefaultRunSeconds);
}

State readStoredState(const std::string& path) {
  State state;
  std::string text = testing::readFile(path);
  EXPECT_TRUE(readJson(text, state)) << "state file does not read back";
  return state;
}

std::vector<AuditEntry> auditEntries() {
  std::string answer = get("/api/v1/audit");
  AuditAnswer audit;
  EXPECT_TRUE(readJson(body(answer), audit)) << answer.substr(0, 300);
  return {audit.entries.begin(), audit.entries.end()};
}

std::string created(const std::string& answer) {
  Scenario scenario;
  EXPECT_EQ(statusOf(answer), 201) << answer;
  readJson(body(answer), scenario);
  return scenario.id;
}

// setUp creates the scenarios of the run and divides the seed's events and
// cameras among the clients.
Plan setUp(const State& seed) {
  Plan plan;
  ScenarioListAnswer list;
  EXPECT_TRUE(readJson(body(get("/api/v1/scenarios")), list));
  EXPECT_FALSE(list.templates.empty());
  if (list.templates.empty()) return plan;
  Scenario fire = list.templates[0];
  fire.id.clear();
  for (int i = 0; i < kContendedScenarios; ++i) {
    fire.name = "Гонка " + std::to_string(i);
    Client client;
    client.send(requestText("POST", "/api/v1/scenarios", json::toJson(fire)));
    plan.contended.push_back(created(client.readAnswer()));
  }
  fire.name = "Прогон";
  {
    Client client;
    client.send(requestText("POST", "/api/v1/scenarios", json::toJson(fire)));
    plan.runScenario = created(client.readAnswer());
  }
  ScenarioEvent smoke{.id = "load-1",
                      .type = "smoke",
                      .cameraId = std::string(kScenarioCamera),
                      .zone = fire.zone,
                      .occurredAt = "2026-10-24T10:00:00+10:00",
                      .confidence = 0.9,
                      .durationSeconds = 5};
  plan.runBody = R"({"revision":1,"events":[)" + json::toJson(smoke) + "]}";

  plan.ownEvents.resize(kClients);
  std::size_t next = 0;
  for (const Event& event : seed.events) {
    if (plan.sharedEvents.size() < kSharedEvents) {
      plan.sharedEvents.push_back(event);
      continue;
    }
    auto& own = plan.ownEvents[next % kClients];
    if (own.size() < kOwnEventsPerClient) own.push_back(event);
    ++next;
  }
  for (const Camera& camera : seed.cameras) plan.cameras.push_back(camera.id);
  return plan;
}

TEST(Load, ConcurrentClientsGetConsistentAnswersAndTheAuditLogAccountsForEveryChange) {
  testing::TempDir dir;
  DemoProcess server(optionsIn(dir));
  ASSERT_TRUE(serving(server)) << server.log();
  const std::string statePath = dir.file("state/demo-state.json");
  State seed = readStoredState(statePath);
  Plan plan = setUp(seed);
  ASSERT_EQ(plan.contended.size(), static_cast<std::size_t>(kContendedScenarios));
  ASSERT_EQ(plan.sharedEvents.size(), kSharedEvents);
  const std::size_t auditBefore = auditEntries().size();

  std::vector<ClientLog> logs(kClients);
  {
    plan.end = Clock::now() + std::chrono::seconds(runSeconds());
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
      threads.emplace_back([&, i] { logs[static_cast<std::size_t>(i)] = LoadClient(plan, i).run(); });
    }
    for (auto& thread : threads) thread.join();
  }

  // Totals of what the clients were told.
  std::map<Kind, std::map<int, int>> answers;
  std::map<Kind, Clock::duration> slowest;
  std::map<std::string, std::vector<StatusChange>> changesByEvent;
  std::set<std::string> people;
  std::set<std::string> sharedReviewed;
  std::map<std::string, std::map<std::int64_t, std::map<int, int>>> saves;  // scenario -> revision -> status -> count
  int settingsChanges = 0;
  for (const ClientLog& log : logs) {
    for (const auto& failure : log.failures) ADD_FAILURE() << failure;
    for (const auto& [kind, statuses] : log.answers) {
      for (const auto& [status, count] : statuses) answers[kind][status] += count;
      slowest[kind] = std::max(slowest[kind], log.slowest.at(kind));
    }
    for (const auto& change : log.changes) changesByEvent[change.eventId].push_back(change);
    people.insert(log.people.begin(), log.people.end());
    sharedReviewed.insert(log.sharedReviewed.begin(), log.sharedReviewed.end());
    for (const auto& save : log.saves) ++saves[save.scenarioId][save.revision][save.status];
    settingsChanges += log.settingsChanges;
  }
  int total = 0;
  for (const auto& [kind, statuses] : answers) {
    std::string line = std::string(nameOf(kind)) + ":";
    for (const auto& [status, count] : statuses) {
      line += " " + std::to_string(status) + "\xC3\x97" + std::to_string(count);
      total += count;
      EXPECT_LT(status, 500) << nameOf(kind);
    }
    line += ", slowest " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(slowest[kind]).count()) + " ms";
    std::printf("  %s\n", line.c_str());
  }
  std::printf("  %d answers from %d clients in %d s\n", total, kClients, runSeconds());
  auto count = [&](Kind kind, int status) { return answers[kind][status]; };

  // The audit log holds one entry per effective change, and nothing else.
  std::vector<AuditEntry> audit = auditEntries();
  ASSERT_GE(audit.size(), auditBefore);
  std::map<std::string, int> actions;
  std::map<std::string, std::vector<const AuditEntry*>> reviewsByEvent;
  for (std::size_t i = auditBefore; i < audit.size(); ++i) {
    ++actions[audit[i].action];
    if (audit[i].action == "event.review") reviewsByEvent[audit[i].targetId].push_back(&audit[i]);
  }
  std::size_t ownChanges = 0;
  for (const auto& [id, changes] : changesByEvent) ownChanges += changes.size();
  EXPECT_EQ(actions["event.review"], static_cast<int>(ownChanges + sharedReviewed.size()));
  EXPECT_EQ(actions["person.create"], count(Kind::person, 201));
  EXPECT_EQ(actions["scenario.update"], count(Kind::scenarioSave, 200));
  EXPECT_EQ(actions["scenario.simulate"], count(Kind::scenarioRun, 200));
  EXPECT_EQ(actions["camera.recording_settings"], settingsChanges);
  EXPECT_EQ(audit.size() - auditBefore,
            static_cast<std::size_t>(actions["event.review"] + actions["person.create"] + actions["scenario.update"] +
                                     actions["scenario.simulate"] + actions["camera.recording_settings"]));
  // A shared event changed once, however many clients reviewed it; every
  // other event's entries are the changes its client was told about, in order.
  for (const auto& [id, entries] : reviewsByEvent) {
    auto shared = std::find_if(plan.sharedEvents.begin(), plan.sharedEvents.end(),
                               [&](const Event& event) { return event.id == id; });
    std::vector<StatusChange> changes = changesByEvent[id];
    if (shared != plan.sharedEvents.end()) changes = {{id, shared->reviewStatus, flipped(shared->reviewStatus)}};
    ASSERT_EQ(entries.size(), changes.size()) << id;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(entries[i]->before, changes[i].before) << id;
      EXPECT_EQ(entries[i]->after, changes[i].after) << id;
    }
  }

  // Every contended revision was saved exactly once; the other attempts from it were conflicts.
  State after = readStoredState(statePath);
  for (const std::string& id : plan.contended) {
    auto stored =
        std::find_if(after.scenarios.begin(), after.scenarios.end(), [&](const Scenario& s) { return s.id == id; });
    ASSERT_NE(stored, after.scenarios.end()) << id;
    int successes = 0;
    for (const auto& [revision, statuses] : saves[id]) {
      int attempts = 0;
      for (const auto& [status, n] : statuses) attempts += n;
      auto at = [&](int status) { return statuses.contains(status) ? statuses.at(status) : 0; };
      EXPECT_EQ(at(200), 1) << id << " revision " << revision;
      EXPECT_EQ(at(409), attempts - 1) << id << " revision " << revision;
      successes += at(200);
    }
    EXPECT_EQ(stored->revision, 1 + successes) << id;
  }

  // The state file holds the people the clients were told about, and the same audit log.
  EXPECT_EQ(after.people.size(), seed.people.size() + people.size());
  for (const Person& person : after.people) people.erase(person.id);
  EXPECT_TRUE(people.empty()) << people.size() << " created people are missing";
  EXPECT_EQ(after.audit.size(), audit.size());
  std::printf("  audit entries: %zu new; contended scenario saves: %d won, %d conflicts\n", audit.size() - auditBefore,
              count(Kind::scenarioSave, 200), count(Kind::scenarioSave, 409));
}

// Creates that race for the last places under the people and scenario
// limits: exactly the places left are filled, every other client is refused.
TEST(Load, RacingCreatesFillTheLimitsExactly) {
  constexpr std::size_t kMaxPeople = 5000;
  constexpr std::size_t kMaxScenarios = 100;
  constexpr std::size_t kPeopleLeft = 10;
  testing::TempDir dir;
  const std::string statePath = dir.file("state/demo-state.json");
  State state;
  Scenario fire;
  {
    DemoProcess seeding(optionsIn(dir));
    ASSERT_TRUE(serving(seeding)) << seeding.log();
    ScenarioListAnswer list;
    ASSERT_TRUE(readJson(body(get("/api/v1/scenarios")), list));
    ASSERT_FALSE(list.templates.empty());
    fire = list.templates[0];
    seeding.signal(SIGTERM);
    ASSERT_EQ(seeding.waitForExit(), 0);
    state = readStoredState(statePath);
  }
  for (std::size_t i = state.people.size(); i < kMaxPeople - kPeopleLeft; ++i) {
    state.people.push_back({.id = "person-fill-" + std::to_string(i), .name = "Заполнитель", .department = "QA"});
  }
  for (std::size_t i = 0; i + 1 < kMaxScenarios; ++i) {
    fire.id = "scenario-fill-" + std::to_string(i);
    fire.revision = 1;
    (i % 2 == 0 ? state.scenarios : state.archivedScenarios).push_back(fire);
  }
  testing::writeFile(statePath, json::toIndentedJson(state));

  DemoProcess server(optionsIn(dir));
  ASSERT_TRUE(serving(server)) << server.log();
  fire.id.clear();
  fire.revision = 0;
  const std::string person = requestText("POST", "/api/v1/people", R"({"name":"Гонщик","role":"","department":"QA"})");
  const std::string scenario = requestText("POST", "/api/v1/scenarios", json::toJson(fire));
  std::vector<std::map<int, int>> answers(2);  // people, scenarios: status -> count
  std::mutex mu;
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&] {
      Client client;
      ++ready;
      while (ready < kClients) std::this_thread::yield();
      for (std::size_t kind = 0; kind < 2; ++kind) {
        client.send(kind == 0 ? person : scenario);
        std::string answer = client.readAnswer();
        std::lock_guard lock(mu);
        ++answers[kind][statusOf(answer)];
        if (statusOf(answer) >= 400) {
          std::string_view code = kind == 0 ? "\"persistence_failed\"" : "\"scenario_limit\"";
          EXPECT_NE(body(answer).find(code), std::string::npos) << answer;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answers[0], (std::map<int, int>{{201, kPeopleLeft}, {500, kClients - kPeopleLeft}}));
  EXPECT_EQ(answers[1], (std::map<int, int>{{201, 1}, {400, kClients - 1}}));

  State after = readStoredState(statePath);
  EXPECT_EQ(after.people.size(), kMaxPeople);
  EXPECT_EQ(after.scenarios.size() + after.archivedScenarios.size(), kMaxScenarios);
  std::map<std::string, int> actions;
  for (std::size_t i = state.audit.size(); i < after.audit.size(); ++i) ++actions[after.audit[i].action];
  EXPECT_EQ(actions, (std::map<std::string, int>{{"person.create", kPeopleLeft}, {"scenario.create", 1}}));
}

// A stop signal while many clients write: the process ends with status 0
// within the grace period, and every change a client was told about is in
// the state file, with its audit entry.
TEST(Load, AShutdownUnderLoadKeepsEveryAnsweredChange) {
  testing::TempDir dir;
  const std::string statePath = dir.file("state/demo-state.json");
  DemoProcess server(optionsIn(dir));
  ASSERT_TRUE(serving(server)) << server.log();
  std::size_t seedPeople = readStoredState(statePath).people.size();

  std::mutex mu;
  std::set<std::string> told;  // people whose creation was answered 201
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      Client client;
      for (int n = 0;; ++n) {
        std::string name = "Последний " + std::to_string(i) + "-" + std::to_string(n);
        if (!client.send(
                requestText("POST", "/api/v1/people", R"({"name":")" + name + R"(","role":"","department":"QA"})"))) {
          return;
        }
        std::string answer = client.readAnswer();
        if (statusOf(answer) != 201) return;  // the connection closed
        Person created;
        ASSERT_TRUE(readJson(body(answer), created));
        std::lock_guard lock(mu);
        told.insert(created.id);
        // A graceful stop lets the answer in progress finish, then closes.
        if (answer.find("\r\nConnection: close\r\n") != std::string::npos) return;
      }
    });
  }
  std::this_thread::sleep_for(2s);
  Clock::time_point signalled = Clock::now();
  server.signal(SIGTERM);
  EXPECT_EQ(server.waitForExit(), 0) << server.log();
  Clock::duration stopping = Clock::now() - signalled;
  for (auto& thread : threads) thread.join();
  std::printf("  stopped %lld ms after the signal; %zu people created before\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(stopping).count()),
              told.size());
  EXPECT_LT(stopping, 6s);

  State after = readStoredState(statePath);
  std::set<std::string> stored;
  for (std::size_t i = seedPeople; i < after.people.size(); ++i) stored.insert(after.people[i].id);
  for (const std::string& id : told) EXPECT_TRUE(stored.contains(id)) << id << " was answered but is not stored";
  int audited = 0;
  for (const AuditEntry& entry : after.audit) audited += entry.action == "person.create" ? 1 : 0;
  EXPECT_EQ(static_cast<std::size_t>(audited), stored.size());
}

}  // namespace
}  // namespace lumakor::e2e
