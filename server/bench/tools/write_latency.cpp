// Write latency beside its floor. Each round times one review over a
// kept-alive connection (POST /api/v1/events/{id}/review, alternating confirm
// and dismiss so that every request changes the state and rewrites the
// file), then times the floor: the state file's current bytes replaced with
// the same steps as the repository takes (a new temporary file in the same
// directory, write, flush to disk, close, rename, flush the directory) and
// nothing else. Alternating the two spreads the disk's noise over both.
//
//   write_latency PORT EVENT_ID STATE_FILE ROUNDS

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/latency_stats.h"

namespace {

constexpr int kWarmupRounds = 2;
using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// readAnswer reads one answer with a Content-Length body; false on a
// failure or any status but 200.
bool readAnswer(int fd, std::string& pending) {
  char chunk[65536];
  std::size_t headerEnd;
  while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
  if (pending.compare(0, 12, "HTTP/1.1 200") != 0) {
    std::fprintf(stderr, "unexpected answer: %s\n", pending.substr(0, headerEnd).c_str());
    return false;
  }
  std::size_t length = 0;
  std::size_t field = pending.find("Content-Length: ");
  if (field != std::string::npos && field < headerEnd)
    length = std::strtoull(pending.c_str() + field + 16, nullptr, 10);
  std::size_t total = headerEnd + 4 + length;
  while (pending.size() < total) {
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
  pending.erase(0, total);
  return true;
}

std::string reviewRequest(int port, const std::string& eventId, bool confirm) {
  std::string body = confirm ? R"({"decision":"confirm"})" : R"({"decision":"dismiss"})";
  return "POST /api/v1/events/" + eventId + "/review HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// replaceFloor is the floor's write: `bytes` to a new file in `dir`, renamed over `target`.
bool replaceFloor(const std::string& dir, const std::string& target, const std::string& bytes) {
  std::string temporary = dir + "/.floor-" + std::to_string(::getpid()) + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return false;
  if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  ::fsync(dirFd);
  ::close(dirFd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PORT EVENT_ID STATE_FILE ROUNDS\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string eventId = argv[2];
  const std::string statePath = argv[3];
  const int rounds = std::atoi(argv[4]);
  const std::size_t slash = statePath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : statePath.substr(0, slash);
  const std::string floorTarget = statePath + ".floor";

  int fd = connectLoopback(port);
  if (fd < 0) {
    std::perror("connect");
    return 1;
  }
  std::vector<double> review;
  std::vector<double> floor;
  std::string pending;
  for (int round = 0; round < kWarmupRounds + rounds; ++round) {
    std::string request = reviewRequest(port, eventId, round % 2 == 0);
    auto start = Clock::now();
    if (!sendAll(fd, request) || !readAnswer(fd, pending)) {
      std::fprintf(stderr, "review %d failed\n", round);
      return 1;
    }
    double reviewMicros = microsSince(start);

    const std::string bytes = readFile(statePath);
    start = Clock::now();
    if (bytes.empty() || !replaceFloor(dir, floorTarget, bytes)) {
      std::perror("floor write");
      return 1;
    }
    double floorMicros = microsSince(start);
    if (round >= kWarmupRounds) {
      review.push_back(reviewMicros);
      floor.push_back(floorMicros);
    }
  }
  ::close(fd);
  ::unlink(floorTarget.c_str());
  lumakor::bench::printLatency("review", review);
  lumakor::bench::printLatency("floor", floor);
  return 0;
}
