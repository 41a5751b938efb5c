#include "http/application.h"
#include "http/respond.h"

namespace lumakor {

// Placeholder until this subsystem is built: answers 501 so nothing pretends to work.
http::Response application::attendance(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }
http::Response application::exportAttendance(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }

}  // namespace lumakor
