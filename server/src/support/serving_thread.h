#pragma once

// The server's threads say what they are for, so that work which must never
// run on one kind can check where it runs: a change waits for the disk, and
// on a thread that serves every connection, or reads for them, it would make
// all of them wait.
//
// What a thread is for also decides its share of a busy processor: the
// threads that build answers, write the state file or free old states give
// way to the threads that serve every connection, so that a connection's
// short step never waits behind a long build.

namespace lumakor {

enum class ServingThread {
  none,    // not a thread of the server (start-up, tests, the background)
  io,      // serves every connection's reads and writes
  reader,  // answers reads
  change,  // answers changes, one at a time
};

// markServingThread says what the calling thread is for, until it is marked
// again. A reader or change thread gives way from then on (giveWay).
void markServingThread(ServingThread kind);

// servingThread returns what the calling thread is for.
ServingThread servingThread();

// giveWay makes the calling thread yield the processor to the threads that
// serve every connection as soon as one of them wakes, once; it only matters
// when the processor is busy.
void giveWay();

}  // namespace lumakor
