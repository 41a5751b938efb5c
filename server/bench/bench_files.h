#pragma once

// Inputs the micro-benchmarks share, made once per process: the seed and
// large states, and the fictional catalog written to a temporary file.

#include <memory>
#include <string>

#include "model/state.h"

namespace lumakor {
class Repository;
}

namespace lumakor::bench {

const State& seedBenchState();
const State& largeBenchState();

// Repositories opened on state files of the two states, kept for the whole run.
Repository& seedRepository();
Repository& largeRepository();

// catalogFilePath is the path of the fictional catalog file, written on first use.
const std::string& catalogFilePath();

// benchDirectory is a temporary directory removed when the process exits.
const std::string& benchDirectory();

}  // namespace lumakor::bench
