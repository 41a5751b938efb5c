#pragma once

#include <string>
#include <string_view>

namespace lumakor {

// ByteSink receives bytes produced a piece at a time: a streamed response
// body, the CSV writer's output. write returns false once the sink can take
// no more bytes; the producer should then stop.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::string_view bytes) = 0;
};

// StringSink collects what is written, for tests and small answers.
class StringSink : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    body.append(bytes);
    return true;
  }
  std::string body;
};

}  // namespace lumakor
