#pragma once

// Helpers for end-to-end tests: start the real binary, read its log from
// standard error, and talk raw HTTP to 127.0.0.1:8090.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../temp_dir.h"

namespace lumakor::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a test waits for the process or the server before it gives up.
inline constexpr auto kPatience = 10s;

inline constexpr std::string_view kStartupLine =
    "lumaKor demo API: http://127.0.0.1:8090 \xC2\xB7 fictional data \xC2\xB7 no live video, inference, or "
    "authentication";

// waitReadable waits until `fd` can be read, or the deadline passes.
inline bool waitReadable(int fd, Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left < 0) left = 0;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(left)) > 0;
}

// DemoProcess is one run of the binary. It is killed if a test leaves it
// running.
class DemoProcess {
 public:
  // Log says what becomes of the process's standard error: read by the
  // test, or a pipe whose reader is gone, as when the terminal that started
  // the process was closed.
  enum class Log { read, closed };

  explicit DemoProcess(const std::vector<std::string>& arguments, Log log = Log::read) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The binary starts with the default signal dispositions, as from a
    // shell, whatever the test runner ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> all = {LUMAKOR_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, LUMAKOR_BINARY, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (log == Log::closed) {
      ::close(pipeFds[0]);
    } else {
      stderr_ = pipeFds[0];
    }
  }
  DemoProcess(const DemoProcess&) = delete;
  DemoProcess& operator=(const DemoProcess&) = delete;
  ~DemoProcess() {
    if (pid_ > 0 && !exitStatus_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stderr_ >= 0) ::close(stderr_);
  }

  // waitForLog reads the log until it holds `text`; false when it did not
  // come in time or the process ended without it.
  bool waitForLog(std::string_view text) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (log_.find(text) == std::string::npos) {
      if (!readMore(deadline)) return false;
    }
    return true;
  }

  // waitForExit returns the exit status, or nothing when the process did
  // not end normally in time. The rest of the log is read first.
  std::optional<int> waitForExit() {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (readMore(deadline)) {
    }
    while (!exitStatus_ && Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return exitStatus_;
  }

  // running is true until the process has ended.
  bool running() {
    if (exitStatus_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  void signal(int number) const { ::kill(pid_, number); }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] const std::string& log() const { return log_; }

 private:
  bool readMore(Clock::time_point deadline) {
    if (stderr_ < 0) {  // no log to read: wait for the process instead
      while (running() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
      return false;
    }
    if (!waitReadable(stderr_, deadline)) return false;
    char buffer[4096];
    ssize_t got = ::read(stderr_, buffer, sizeof buffer);
    if (got <= 0) return false;
    log_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int stderr_ = -1;
  std::string log_;
  std::optional<int> exitStatus_;
};

// Client is one TCP connection to the server.
class Client {
 public:
  // The start-up line is logged just before the server listens, so the
  // connection is tried again until the listener is there, for at most
  // `patience`. A client given a `receiveBuffer` size takes no more than
  // about that before it reads.
  Client() : Client(0) {}
  explicit Client(int receiveBuffer, Clock::duration patience = kPatience) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8090);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Clock::time_point deadline = Clock::now() + patience;
    while (true) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return;
      ::close(fd_);
      fd_ = -1;
      if (Clock::now() >= deadline) return;
      std::this_thread::sleep_for(20ms);
    }
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }

  [[nodiscard]] bool connected() const { return fd_ >= 0; }

  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // readAnswer reads one answer with a Content-Length body; what it got so
  // far when the connection ends or the wait runs out.
  std::string readAnswer(Clock::duration patience = kPatience) {
    Clock::time_point deadline = Clock::now() + patience;
    while (true) {
      std::size_t end = received_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t total = end + 4 + contentLength(received_.substr(0, end));
        if (received_.size() >= total) {
          std::string answer = received_.substr(0, total);
          received_.erase(0, total);
          return answer;
        }
      }
      if (!readMore(deadline)) return std::exchange(received_, {});
    }
  }

  // hungUp is true once the server has closed or reset the connection,
  // without reading anything it sent before.
  [[nodiscard]] bool hungUp() const {
    pollfd entry{fd_, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  // readUntilClosed returns everything not read yet, up to the end of the
  // connection or the end of the patience.
  std::string readUntilClosed(Clock::duration patience = kPatience) {
    Clock::time_point deadline = Clock::now() + patience;
    while (readMore(deadline)) {
    }
    return std::exchange(received_, {});
  }

  // closedByServer is true when the server closes the connection (after
  // anything it still sends) within the patience.
  bool closedByServer(Clock::duration patience = kPatience) {
    Clock::time_point deadline = Clock::now() + patience;
    while (readMore(deadline)) {
    }
    return closed_;
  }

 private:
  static std::size_t contentLength(std::string_view head) {
    constexpr std::string_view kField = "\r\nContent-Length: ";
    std::size_t at = head.find(kField);
    return at == std::string_view::npos ? 0 : std::stoul(std::string(head.substr(at + kField.size())));
  }

  bool readMore(Clock::time_point deadline) {
    if (closed_ || !waitReadable(fd_, deadline)) return false;
    char buffer[16384];
    ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int fd_ = -1;
  std::string received_;
  bool closed_ = false;
};

// Options that keep a run inside `dir`: the state file in a directory that
// does not exist yet, no catalog, and the web interface from `webDir` in
// `dir` (none unless the test makes it).
inline std::vector<std::string> optionsIn(const testing::TempDir& dir, const std::string& webDir = "no-web") {
  return {"-data",         dir.file("state/demo-state.json"), "-catalog", dir.file("no-catalog.json"), "-web-dir",
          dir.file(webDir)};
}

// requestText is one request with the allowed host; a POST carries `json`
// as its body.
inline std::string requestText(std::string_view method, std::string_view target, std::string_view json = {}) {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n";
  if (method == "POST") {
    text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) + "\r\n";
  }
  return text + "\r\n" + std::string(json);
}

// get sends one GET with the allowed host on a new connection and returns
// the whole answer.
inline std::string get(std::string_view target) {
  Client client;
  client.send(requestText("GET", target));
  return client.readAnswer();
}

// statusOf returns the status code of an answer, 0 when there is none.
inline int statusOf(std::string_view answer) {
  constexpr std::string_view kVersion = "HTTP/1.1 ";
  int status = 0;
  if (answer.substr(0, kVersion.size()) != kVersion || answer.size() < kVersion.size() + 3) return 0;
  std::from_chars(answer.data() + kVersion.size(), answer.data() + kVersion.size() + 3, status);
  return status;
}

// serving waits until `process` has logged its start-up line and the port
// answers. Another program may hold the port: then the process ends right
// after its start-up line, so it must still run a moment later.
inline bool serving(DemoProcess& process) {
  if (!process.waitForLog(kStartupLine) || statusOf(get("/api/v1/health")) != 200) return false;
  std::this_thread::sleep_for(100ms);
  return process.running();
}

// ServedSuite is the fixture of a suite whose tests share one run of the
// binary in a directory of their own. `Suite::prepare(dir)` fills the
// directory as the suite needs it and returns the options of the run.
template <class Suite>
class ServedSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    server_ = new DemoProcess(Suite::prepare(*dir_));
    ASSERT_TRUE(serving(*server_)) << server_->log();
  }
  static void TearDownTestSuite() {
    server_->signal(SIGINT);
    EXPECT_EQ(server_->waitForExit(), 0);
    delete server_;
    delete dir_;
  }
  static inline testing::TempDir* dir_ = nullptr;
  static inline DemoProcess* server_ = nullptr;
};

// body returns what follows the header block of an answer.
inline std::string body(const std::string& answer) {
  std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace lumakor::e2e
