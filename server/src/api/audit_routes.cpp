#include "api/application.h"
#include "http/respond.h"
#include "repository/repository.h"

namespace lumakor {

namespace {

constexpr std::string_view kMode = "demo";

// The answer of GET /api/v1/audit: the whole log, oldest first, unpaged.
// `entries` is null only when the state holds no audit list.
struct AuditList {
  List<AuditEntry> entries;
  std::string mode;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("entries", &AuditList::entries), json::field("mode", &AuditList::mode)};
  }
};
static_assert(json::keysAscending<AuditList>());

}  // namespace

std::optional<http::Response> application::auditList(const http::Request&, http::Building building) const {
  const auto state = repo.snapshot();
  auto body = prepared.get(repo, state, "audit", building, [&]() -> Result<http::PreparedBody> {
    return http::PreparedBody{.head = http::respond(200, AuditList{state->audit, std::string(kMode)}).body};
  });
  if (!body.value()) return std::nullopt;
  return http::respondPrepared(200, std::move(body).value());
}

}  // namespace lumakor
