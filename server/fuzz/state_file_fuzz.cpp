// The state file reader on arbitrary text, as the repository opens a state
// file, with what the repository and the dashboard's reports derive from
// what it read: references between lists are taken as they are.
// Whatever it accepts is what the next change writes back: that text must
// read back to the same state, and the repository's copy of the state must
// write the same text, or a change would alter data nobody touched.

#include "domain/attendance.h"
#include "domain/event_digest.h"
#include "domain/traffic.h"
#include "fuzz_check.h"
#include "json/writer.h"
#include "model/state.h"
#include "repository/repository.h"

using namespace lumakor;

LUMAKOR_FUZZ_TARGET(state_file) {
  Result<State> read = parseState(input);
  if (!read.ok()) {
    fuzz::check(!read.error().message().empty(), "refused without a message");
    return;
  }
  const State& state = read.value();
  fuzz::check(state.version == 1 && state.mode == "demo", "accepted another version or mode");

  // What opening derives from the state, and the demo day's reports.
  State view = state;
  view.eventDigest.value = EventDigest::forState(view, nullptr);
  trafficFor(view, "2026-10-24");
  attendanceFor(view, "2026-10-24");

  std::string written = json::toIndentedJson(state);
  Result<State> again = parseState(written);
  fuzz::check(again.ok(), "the written state is refused");
  fuzz::check(json::toIndentedJson(again.value()) == written, "the written state reads back differently");
  fuzz::check(json::toIndentedJson(cloneState(state)) == written, "the copy of the state writes differently");
}
