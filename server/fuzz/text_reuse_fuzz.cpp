// The state file's text reuse under the edits that the input chooses
// (text_reuse_edits.h): after each edit, the text written through the reuse
// must be the bytes of a fresh write, or the file would keep what was never
// answered.

#include <string>

#include "fuzz_check.h"
#include "text_reuse_edits.h"

using namespace lumakor;

LUMAKOR_FUZZ_TARGET(text_reuse) {
  const std::string mismatch = fuzz::textReuseMismatch(input);
  fuzz::check(mismatch.empty(), mismatch);
}
