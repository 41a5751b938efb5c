#pragma once

// The server's threads say what they are for, so that work which must never
// run on one kind can check where it runs: a change waits for the disk, and
// on a thread that serves every connection, or reads for them, it would make
// all of them wait.

namespace lumakor {

enum class ServingThread {
  none,    // not a thread of the server (start-up, tests, the background)
  io,      // serves every connection's reads and writes
  reader,  // answers reads
  change,  // answers changes, one at a time
};

// markServingThread says what the calling thread is for, until it is marked again.
void markServingThread(ServingThread kind);

// servingThread returns what the calling thread is for.
ServingThread servingThread();

}  // namespace lumakor
