#pragma once

#include "model/state.h"

namespace lumakor {

// seedState builds the fictional demo data set that fills a new state file:
// 3 sites, 12 cameras, 8 people, 13 access events, one face match, 846 line
// crossings over the demo day and the seed audit entry. It reads neither the
// clock nor a random source, so every call returns the same data.
State seedState();

}  // namespace lumakor
