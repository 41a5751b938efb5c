#include "http/body_stream.h"

#include <utility>

namespace lumakor::http {

// Sink takes what the source writes into the piece being built. A source
// that writes more than the length it declared is cut off there; the
// connection then closes after what was declared.
class BodyStream::Sink final : public BodyWriter {
 public:
  Sink(BodyStream& stream, std::string& wire) : stream_(stream), wire_(wire) {}

  bool write(std::string_view bytes) override {
    if (stream_.overrun_) return false;
    if (stream_.framing_.kind == Framing::Kind::length) {
      std::uint64_t room = stream_.framing_.length - stream_.framed_;
      if (bytes.size() > room) {
        bytes = bytes.substr(0, static_cast<std::size_t>(room));
        stream_.overrun_ = true;
      }
    }
    stream_.framed_ += bytes.size();
    wire_.append(bytes);
    return !stream_.overrun_;
  }

 private:
  BodyStream& stream_;
  std::string& wire_;
};

BodyStream::BodyStream(std::string head, BodySource source, Framing framing, bool sendsBody)
    : head_(std::move(head)), source_(std::move(source)), framing_(framing), sendsBody_(sendsBody) {}

bool BodyStream::next(std::string& wire) {
  wire.clear();
  if (!head_.empty()) {  // the head goes out with the first piece
    wire.swap(head_);
    std::string().swap(head_);
  }
  if (!sendsBody_ || !source_) {
    ended_ = true;
    return false;
  }
  const std::size_t start = wire.size();
  Sink sink(*this, wire);
  while (!ended_ && wire.size() - start < kStreamPiece) {
    if (!source_(sink) || overrun_) ended_ = true;
  }
  if (framing_.kind == Framing::Kind::chunked) {
    if (std::size_t size = wire.size() - start; size > 0) {
      std::string line;
      appendChunkHeader(line, size);
      wire.insert(start, line);
      wire += "\r\n";
    }
    if (ended_) wire += kLastChunk;
  }
  if (ended_) source_ = nullptr;  // lets go of what the source holds (a file, a snapshot)
  return !ended_;
}

bool BodyStream::complete() const {
  if (!ended_ || overrun_) return false;
  return !sendsBody_ || framing_.kind != Framing::Kind::length || framed_ == framing_.length;
}

}  // namespace lumakor::http
