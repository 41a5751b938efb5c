#pragma once

// The capability list of the dashboard: what the demo can do, and how far.

#include <string>
#include <tuple>

#include "json/fields.h"
#include "support/list.h"

namespace lumakor {

// Capability is one row of the list: a stable id, a Russian label, a state
// of readiness ("not_configured", "simulation", "disabled", "demo",
// "not_implemented" or "local") and a Russian explanation.
struct Capability {
  std::string id;
  std::string label;
  std::string status;
  std::string reason;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("id", &Capability::id), json::field("label", &Capability::label),
                      json::field("status", &Capability::status), json::field("reason", &Capability::reason)};
  }
  bool operator==(const Capability&) const = default;
};

// capabilities returns the ten rows, always in the same order. Each call
// gives a list of its own: changing it changes no other caller's list.
List<Capability> capabilities();

}  // namespace lumakor
