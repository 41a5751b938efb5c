#pragma once

// The catch-all of the route table: serves the built web interface from a
// directory on disk, and gives unknown API paths their JSON not-found answer
// so that a mistyped API path never turns into a file lookup.

#include <string>

#include "http/message.h"

namespace lumakor::web {

// staticHandler returns the handler that serves the files below
// `directory`. Nothing is cached: the directory and the file are opened for
// each request and closed once the answer is written, so a rebuilt web
// interface is served without a restart.
http::Handler staticHandler(std::string directory);

}  // namespace lumakor::web
