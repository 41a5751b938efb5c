#include "json/reader.h"

#include <sys/mman.h>

#include <boost/json/basic_parser_impl.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace lumakor::json {

bool onlyWhitespace(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

namespace detail {

void adviseHugePages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHugePageBytes = 2 * 1024 * 1024;
  // Only whole huge pages inside the storage are advised.
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool parseInteger(std::string_view literal, std::int64_t& out) {
  // An integer field takes an integral literal only: no fraction, no exponent.
  for (char c : literal) {
    if (c == '.' || c == 'e' || c == 'E') return false;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (error != std::errc() || end != literal.data() + literal.size()) return false;
  out = value;
  return true;
}

bool parseDouble(std::string_view literal, double& out) {
  double value = 0;
  auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars refuses underflow as well as overflow; a literal too small
    // for a double reads as zero (or the nearest subnormal), one too large
    // does not fit.
    std::string copy(literal);
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(value)) return false;
  } else if (error != std::errc() || end != literal.data() + literal.size()) {
    return false;
  }
  out = value;
  return true;
}

namespace {

// isAscii is true when no byte of `text` has its high bit set. Most strings
// are short and ASCII, so it reads them in a few loads that may overlap
// instead of byte by byte.
bool isAscii(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  auto load = [](const char* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  std::uint64_t bits = 0;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) bits |= load(p + i, std::uint64_t{});
    bits |= load(p + n - 8, std::uint64_t{});
  } else if (n >= 4) {
    bits = load(p, std::uint32_t{}) | load(p + n - 4, std::uint32_t{});
  } else if (n >= 2) {
    bits = load(p, std::uint16_t{}) | load(p + n - 2, std::uint16_t{});
  } else if (n == 1) {
    bits = load(p, std::uint8_t{});
  }
  return (bits & 0x8080808080808080ULL) == 0;
}

// repairUtf8 returns `text` itself when it is valid UTF-8, and otherwise a
// copy in `scratch` in which every byte that does not start a well-formed
// sequence is replaced with U+FFFD, one replacement per byte.
std::string_view repairUtf8(std::string_view text, std::string& scratch) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (isAscii(text)) return text;  // the common case

  auto sequenceLength = [&](std::size_t at) -> std::size_t {
    unsigned char c = s[at];
    if (c < 0x80) return 1;
    auto in = [&](std::size_t k, unsigned char low, unsigned char high) {
      return at + k < n && s[at + k] >= low && s[at + k] <= high;
    };
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  };

  std::size_t scan = 0;
  bool valid = true;
  while (scan < n) {
    std::size_t length = sequenceLength(scan);
    if (length == 0) {
      valid = false;
      break;
    }
    scan += length;
  }
  if (valid) return text;

  scratch.clear();
  scratch.reserve(n + 8);
  for (std::size_t i = 0; i < n;) {
    std::size_t length = sequenceLength(i);
    if (length == 0) {
      scratch += "\xEF\xBF\xBD";
      ++i;
    } else {
      scratch.append(text.substr(i, length));
      i += length;
    }
  }
  return scratch;
}

// keysMatch compares a member name with a field key without regard to letter
// case, the way member names are matched after an exact match failed. Besides
// ASCII letters, the Kelvin sign and the long s fold to k and s.
bool keysMatch(std::string_view name, std::string_view key) {
  std::size_t i = 0;
  std::size_t j = 0;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  while (i < name.size() && j < key.size()) {
    auto c = static_cast<unsigned char>(name[i]);
    unsigned char folded = 0;
    std::size_t width = 1;
    if (c == 0xE2 && name.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
      folded = 'k';
      width = 3;
    } else if (c == 0xC5 && name.substr(i, 2) == "\xC5\xBF") {  // U+017F LATIN SMALL LETTER LONG S
      folded = 's';
      width = 2;
    } else {
      folded = lower(c);
    }
    if (folded != lower(static_cast<unsigned char>(key[j]))) return false;
    i += width;
    ++j;
  }
  return i == name.size() && j == key.size();
}

// exactField returns the field whose key is `name` byte for byte, or nullptr.
// Members mostly come in the order of the record's fields, as the writer puts
// them, so the field after the previous member's is tried first.
const FieldEntry* exactField(const RecordOps& record, std::string_view name, const FieldEntry* previous) {
  const FieldEntry* end = record.fields + record.count;
  if (previous != nullptr && previous + 1 < end && previous[1].key == name) return previous + 1;
  for (std::size_t i = 0; i < record.count; ++i) {
    if (record.fields[i].key == name) return &record.fields[i];
  }
  return nullptr;
}

// foldedField returns the first field whose key matches `name` without regard
// to letter case, or nullptr.
const FieldEntry* foldedField(const RecordOps& record, std::string_view name) {
  for (std::size_t i = 0; i < record.count; ++i) {
    if (keysMatch(name, record.fields[i].key)) return &record.fields[i];
  }
  return nullptr;
}

// Binder receives the parser's events and stores values into the target as
// they arrive. Binding errors are remembered (the first one counts) while the
// parser goes on, so that a syntax error later in the value still wins.
class Binder {
 public:
  static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

  Binder(void* target, const TypeOps* ops, const ReadOptions& options)
      : rootTarget_(target), rootOps_(ops), options_(options) {}

  [[nodiscard]] const std::string& bindingError() const { return bindingError_; }
  // stopped is true when the binder stopped the tokenizer at its error.
  [[nodiscard]] bool stopped() const { return stopped_; }

  bool on_document_begin(boost::system::error_code&) { return true; }
  bool on_document_end(boost::system::error_code&) { return true; }

  bool on_object_begin(boost::system::error_code& ec) {
    Slot slot = nextSlot();
    if (slot.ops == nullptr) {
      frames_.push_back(Frame{Frame::Kind::skip});
      return true;
    }
    // A member's object replaces whatever an earlier occurrence of its key
    // left: the last value wins whole, not merged. Every other kind of value
    // replaces the field anyway (an array empties its list first), and null
    // resets it.
    if (!slot.fresh) slot.ops->reset(slot.target);
    void* record = slot.ops->beginObject(slot.target);
    if (record == nullptr) {
      mismatch("an object", slot.ops);
      frames_.push_back(Frame{Frame::Kind::skip});
      return goOn(ec);
    }
    Frame frame{Frame::Kind::record};
    frame.target = record;
    frame.record = slot.ops->recordOps();
    frames_.push_back(frame);
    return true;
  }

  bool on_object_end(std::size_t, boost::system::error_code&) {
    frames_.pop_back();
    valueEnded();
    return true;
  }

  bool on_array_begin(boost::system::error_code& ec) {
    Slot slot = nextSlot();
    if (slot.ops == nullptr) {
      frames_.push_back(Frame{Frame::Kind::skip});
      return true;
    }
    void* list = slot.ops->beginArray(slot.target);
    if (list == nullptr) {
      mismatch("an array", slot.ops);
      frames_.push_back(Frame{Frame::Kind::skip});
      return goOn(ec);
    }
    Frame frame{Frame::Kind::list};
    frame.target = list;
    frame.listOps = slot.ops;
    frame.elementOps = slot.ops->elementOps();
    if (list == options_.largeList) {
      if (options_.largeListElements > 0) {
        frame.reserved = options_.largeListElements;
        slot.ops->reserve(list, frame.reserved);
      }
      if (options_.largeListCheck != nullptr) {
        options_.largeListCheck->restart();
        frame.checked = true;
      }
    }
    frames_.push_back(frame);
    return true;
  }

  bool on_array_end(std::size_t, boost::system::error_code&) {
    frames_.pop_back();
    valueEnded();
    return true;
  }

  bool on_key_part(boost::json::string_view part, std::size_t, boost::system::error_code&) {
    text_.append(part.data(), part.size());
    return true;
  }

  bool on_key(boost::json::string_view part, std::size_t, boost::system::error_code& ec) {
    Frame& frame = frames_.back();
    if (frame.kind == Frame::Kind::record && !failed_) {
      std::string_view name = collect(part);
      // Field keys are ASCII, so a name that matches one exactly needs no repair.
      const FieldEntry* entry = exactField(*frame.record, name, frame.lastField);
      if (entry == nullptr) {
        name = repairUtf8(name, repaired_);
        entry = foldedField(*frame.record, name);
      }
      if (entry != nullptr) {
        frame.lastField = entry;
        frame.memberTarget = entry->member(frame.target);
        frame.memberOps = entry->ops;
      } else {
        frame.memberTarget = nullptr;
        frame.memberOps = nullptr;
        if (options_.unknownMembers == UnknownMembers::refuse) fail("unknown field \"" + std::string(name) + "\"");
      }
    }
    text_.clear();
    return goOn(ec);
  }

  bool on_string_part(boost::json::string_view part, std::size_t, boost::system::error_code&) {
    text_.append(part.data(), part.size());
    return true;
  }

  bool on_string(boost::json::string_view part, std::size_t, boost::system::error_code& ec) {
    Slot slot = nextSlot();
    if (slot.ops != nullptr && !slot.ops->onString(slot.target, repairUtf8(collect(part), repaired_))) {
      mismatch("a string", slot.ops);
    }
    text_.clear();
    valueEnded();
    return goOn(ec);
  }

  bool on_number_part(boost::json::string_view part, boost::system::error_code&) {
    text_.append(part.data(), part.size());
    return true;
  }
  bool on_int64(std::int64_t, boost::json::string_view part, boost::system::error_code& ec) { return number(part, ec); }
  bool on_uint64(std::uint64_t, boost::json::string_view part, boost::system::error_code& ec) {
    return number(part, ec);
  }
  bool on_double(double, boost::json::string_view part, boost::system::error_code& ec) { return number(part, ec); }

  bool on_bool(bool value, boost::system::error_code& ec) {
    Slot slot = nextSlot();
    if (slot.ops != nullptr && !slot.ops->onBool(slot.target, value)) mismatch("a boolean", slot.ops);
    valueEnded();
    return goOn(ec);
  }

  bool on_null(boost::system::error_code&) {
    Slot slot = nextSlot();
    if (slot.ops != nullptr) {
      slot.ops->reset(slot.target);
      if (slot.target == options_.largeList && options_.largeListCheck != nullptr) options_.largeListCheck->restart();
    }
    valueEnded();
    return true;
  }

  bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }

 private:
  struct Frame {
    enum class Kind { record, list, skip } kind;
    void* target = nullptr;
    const RecordOps* record = nullptr;
    const TypeOps* listOps = nullptr;
    const TypeOps* elementOps = nullptr;
    void* memberTarget = nullptr;  // the field named by the last key, or none
    const TypeOps* memberOps = nullptr;
    const FieldEntry* lastField = nullptr;  // the field of the previous known member
    void* element = nullptr;                // of a list: the element being read
    std::size_t elements = 0;               // of a list
    std::size_t reserved = 0;               // room set aside in a large list, or 0
    bool checked = false;                   // of the large list: its elements are judged as they end
  };

  struct Slot {
    void* target = nullptr;
    const TypeOps* ops = nullptr;  // nullptr: the value is skipped
    bool fresh = false;            // the target was just made: a list's new element, or the root
  };

  // nextSlot returns where the value that starts now goes: nowhere once
  // binding failed, since the outcome can then only be that failure or a
  // syntax error, and keeping more would only cost memory.
  Slot nextSlot() {
    if (failed_) return {};
    if (frames_.empty()) return {rootTarget_, rootOps_, true};
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case Frame::Kind::record: {
        Slot slot{frame.memberTarget, frame.memberOps};
        frame.memberTarget = nullptr;
        frame.memberOps = nullptr;
        return slot;
      }
      case Frame::Kind::list:
        if (frame.reserved != 0 && frame.elements == frame.reserved) {
          frame.reserved *= 2;
          frame.listOps->reserve(frame.target, frame.reserved);
        }
        ++frame.elements;
        frame.element = frame.listOps->appendElement(frame.target);
        return {frame.element, frame.elementOps, true};
      case Frame::Kind::skip: return {};
    }
    return {};
  }

  bool number(boost::json::string_view part, boost::system::error_code& ec) {
    Slot slot = nextSlot();
    if (slot.ops != nullptr) {
      std::string_view literal = collect(part);
      if (!slot.ops->onNumber(slot.target, literal)) mismatch("the number " + std::string(literal), slot.ops);
    }
    text_.clear();
    valueEnded();
    return goOn(ec);
  }

  // goOn tells the tokenizer whether to read on after a value: not once
  // binding failed, when the reader stops at the first failure.
  bool goOn(boost::system::error_code& ec) {
    if (!failed_ || !options_.stopAtFirstFailure) return true;
    stopped_ = true;
    ec = boost::system::errc::make_error_code(boost::system::errc::operation_canceled);
    return false;
  }

  // valueEnded is called after every value: an element of a packed list is
  // stored, and one of the checked list judged, as soon as it is whole; the
  // first one refused ends the checked list there.
  void valueEnded() {
    if (frames_.empty()) return;
    Frame& frame = frames_.back();
    if (failed_ || frame.kind != Frame::Kind::list) return;
    if (frame.listOps->endElement != nullptr) frame.listOps->endElement(frame.target);
    if (!frame.checked) return;
    if (!options_.largeListCheck->accept(frame.element)) {
      frame.listOps->removeLast(frame.target);
      frame.kind = Frame::Kind::skip;
    }
  }

  // collect returns the whole key, string or number literal that ends with
  // `part`: the part itself when it came in one piece, as it mostly does.
  std::string_view collect(boost::json::string_view part) {
    if (text_.empty()) return {part.data(), part.size()};
    text_.append(part.data(), part.size());
    return text_;
  }

  void mismatch(const std::string& what, const TypeOps* ops) {
    fail("cannot read " + what + " into a field of type " + ops->name);
  }

  void fail(std::string message) {
    if (failed_) return;
    bindingError_ = std::move(message);
    failed_ = true;
  }

  void* rootTarget_;
  const TypeOps* rootOps_;
  ReadOptions options_;
  std::vector<Frame> frames_;
  std::string text_;      // the key, string or number literal being collected, when it comes in pieces
  std::string repaired_;  // a string whose invalid UTF-8 was replaced
  std::string bindingError_;
  bool failed_ = false;   // binding failed: bindingError_ says why
  bool stopped_ = false;  // and the tokenizer was stopped there
};

boost::json::parse_options parseOptions() {
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;  // invalid bytes become U+FFFD in the binder
  options.max_depth = 10000;
  return options;
}

}  // namespace

// ValueParser is the tokenizer with the binder on top, given the text piece
// by piece; a text in one piece is the case of one write.
//
// Between the two sits one rewrite. Boost's tokenizer refuses a \u escape of
// a UTF-16 surrogate that is not half of a pair, where this reader takes it
// as U+FFFD, so such an escape reaches the tokenizer as \ufffd: six bytes for
// six, so that every byte keeps its position for the messages. Whether a
// high surrogate is alone shows only in the bytes after it, so the bytes from
// an escape not yet decided are held back until the next piece decides it
// (at most twelve bytes: a high surrogate's escape and the one after it).
// Text without a backslash costs one memchr.
class ValueParser {
 public:
  ValueParser(void* target, const TypeOps* ops, const ReadOptions& options)
      : parser_(parseOptions(), target, ops, options) {}

  std::size_t write(std::string_view piece) {
    if (parser_.done()) return 0;
    // Text after an error is of no interest, so it counts as taken; consumed_
    // stays where the error was found, the byte that the message names.
    if (error_) return piece.size();

    const std::uint64_t heldFrom = received_ - held_.size();
    piece_ = piece;
    pieceFrom_ = received_;
    copied_ = false;
    received_ += piece.size();
    scan(piece);
    const std::string_view text = copied_ ? std::string_view(copy_) : piece;

    // Everything before the first undecided escape goes to the tokenizer:
    // first what was held back, then this piece.
    const std::uint64_t decided = undecidedFrom();
    const std::size_t heldDecided = static_cast<std::size_t>(std::min<std::uint64_t>(held_.size(), decided - heldFrom));
    if (heldDecided > 0) {
      tokenize(std::string_view(held_).substr(0, heldDecided));
      // The value cannot end inside an escape, so it ended before this piece.
      if (stopped()) return error_ ? piece.size() : 0;
    }
    const std::size_t pieceDecided = decided > pieceFrom_ ? static_cast<std::size_t>(decided - pieceFrom_) : 0;
    std::size_t taken = pieceDecided;
    if (pieceDecided > 0) {
      taken = tokenize(text.substr(0, pieceDecided));
      if (stopped()) return error_ ? piece.size() : taken;
    }
    held_.erase(0, heldDecided);
    held_.append(text.substr(pieceDecided));
    return piece.size();
  }

  ReadResult finish() {
    if (parser_.handler().stopped()) return mismatch();
    if (!error_ && !parser_.done()) {
      // The text ends here, so a high surrogate still waiting for its pair
      // has none, and what was held back is decided.
      pieceFrom_ = received_;
      piece_ = {};
      if (highAt_ != kNone) replaceEscape(highAt_);
      if (!held_.empty()) tokenize(held_);
      held_.clear();
    }
    if (!error_ && !parser_.done()) {
      // All text was taken and the value has not ended yet; a number at the
      // very end only ends once the parser knows no more text follows.
      consumed_ += parser_.write_some(false, nullptr, 0, error_);
    }
    ReadResult result;
    if (error_ || !parser_.done()) {
      bool endedEarly = error_ == boost::json::error::incomplete || (!error_ && !parser_.done());
      if (endedEarly) {
        result.outcome = ReadResult::Outcome::incomplete;
        result.message = "unexpected end of JSON input";
        return result;
      }
      return syntaxError();
    }
    result.consumed = consumed_;
    if (!parser_.handler().bindingError().empty()) return mismatch();
    return result;
  }

  [[nodiscard]] bool failed() const { return error_ || !parser_.handler().bindingError().empty(); }

 private:
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

  // Where the escape scanner stands between two bytes.
  enum class Escape { none, backslash, hex };

  // tokenize gives `text` to the tokenizer and returns how much it took.
  std::size_t tokenize(std::string_view text) {
    std::size_t taken = parser_.write_some(true, text.data(), text.size(), error_);
    consumed_ += taken;
    return taken;
  }

  [[nodiscard]] bool stopped() const { return error_ || parser_.done(); }

  [[nodiscard]] ReadResult syntaxError() const {
    return {ReadResult::Outcome::syntaxError, 0,
            "invalid JSON at byte " + std::to_string(consumed_) + ": " + error_.message()};
  }

  [[nodiscard]] ReadResult mismatch() const {
    return {ReadResult::Outcome::mismatch, consumed_, parser_.handler().bindingError()};
  }

  // undecidedFrom is the position of the first byte that a later decision
  // may still rewrite, or the end of the text received.
  [[nodiscard]] std::uint64_t undecidedFrom() const {
    if (highAt_ != kNone) return highAt_;
    if (escape_ != Escape::none) return escapeAt_;
    return received_;
  }

  // scan follows the escapes of `piece`. Outside an escape, and with no high
  // surrogate waiting for its pair, it jumps from backslash to backslash;
  // that a backslash outside a string is taken for an escape changes
  // nothing, since the tokenizer stops at it.
  void scan(std::string_view piece) {
    const char* data = piece.data();
    const std::size_t size = piece.size();
    for (std::size_t i = 0; i < size; ++i) {
      if (escape_ == Escape::none && highAt_ == kNone) {
        const void* next = std::memchr(data + i, '\\', size - i);
        if (next == nullptr) return;
        i = static_cast<std::size_t>(static_cast<const char*>(next) - data);
      }
      step(data[i], pieceFrom_ + i);
    }
  }

  void step(char c, std::uint64_t at) {
    switch (escape_) {
      case Escape::none:
        if (c == '\\') {
          escape_ = Escape::backslash;
          escapeAt_ = at;
        } else {
          loneHigh();
        }
        return;
      case Escape::backslash:
        if (c == 'u') {
          escape_ = Escape::hex;
          unit_ = 0;
          digits_ = 0;
        } else {
          escape_ = Escape::none;
          loneHigh();
        }
        return;
      case Escape::hex: {
        int digit = hexDigit(c);
        if (digit < 0) {  // the tokenizer stops at this byte
          escape_ = Escape::none;
          loneHigh();
          return;
        }
        unit_ = unit_ * 16 + static_cast<unsigned>(digit);
        if (++digits_ < 4) return;
        escape_ = Escape::none;
        const bool high = unit_ >= 0xD800 && unit_ <= 0xDBFF;
        const bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
        if (low && highAt_ != kNone) {
          highAt_ = kNone;  // a pair
          return;
        }
        loneHigh();
        if (low) replaceEscape(escapeAt_);
        if (high) highAt_ = escapeAt_;
        return;
      }
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // loneHigh settles a high surrogate waiting for its pair: what came instead
  // leaves it alone.
  void loneHigh() {
    if (highAt_ == kNone) return;
    replaceEscape(highAt_);
    highAt_ = kNone;
  }

  // replaceEscape turns the \u escape at `at` into \ufffd. Its bytes are
  // either held back or in the current piece, which is copied first.
  void replaceEscape(std::uint64_t at) {
    static constexpr std::string_view kReplacement = "fffd";
    const std::uint64_t heldFrom = pieceFrom_ - held_.size();
    for (std::size_t k = 0; k < kReplacement.size(); ++k) {
      const std::uint64_t byte = at + 2 + k;
      if (byte < pieceFrom_) {
        held_[static_cast<std::size_t>(byte - heldFrom)] = kReplacement[k];
      } else {
        if (!copied_) {
          copy_.assign(piece_);
          copied_ = true;
        }
        copy_[static_cast<std::size_t>(byte - pieceFrom_)] = kReplacement[k];
      }
    }
  }

  boost::json::basic_parser<Binder> parser_;
  boost::system::error_code error_;
  std::size_t consumed_ = 0;  // bytes the tokenizer took

  std::uint64_t received_ = 0;   // bytes given to write
  std::string held_;             // the last bytes received, not yet given to the tokenizer
  std::string_view piece_;       // the piece being written
  std::uint64_t pieceFrom_ = 0;  // its position in the text
  std::string copy_;             // the piece with escapes replaced, when copied_
  bool copied_ = false;

  Escape escape_ = Escape::none;
  std::uint64_t escapeAt_ = 0;    // position of the backslash of the escape being read
  unsigned unit_ = 0;             // its code unit so far
  int digits_ = 0;                // and how many hex digits it had
  std::uint64_t highAt_ = kNone;  // position of a high surrogate's escape waiting for its pair
};

ReadResult readFirstValue(std::string_view text, void* target, const TypeOps* ops, const ReadOptions& options) {
  ValueParser parser(target, ops, options);
  parser.write(text);
  return parser.finish();
}

}  // namespace detail

ValueReader::ValueReader(void* target, const detail::TypeOps* ops, const ReadOptions& options)
    : parser_(std::make_unique<detail::ValueParser>(target, ops, options)) {}

ValueReader::~ValueReader() = default;

std::size_t ValueReader::write(std::string_view piece) { return parser_->write(piece); }

ReadResult ValueReader::finish() { return parser_->finish(); }

bool ValueReader::failed() const { return parser_->failed(); }

}  // namespace lumakor::json
