/*
 * Tests the audit listing route on a repository in a temporary directory. Entries come back in
 * stored order next to the state's mode, and a state file without an audit list answers null
 * entries.
 */
#include <gtest/gtest.h>

#include "api/application.h"
#include "json/writer.h"
#include "repository/repository.h"
#include "seed/seed.h"
#include "temp_dir.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

TEST(AuditRoute, ListsEveryEntryOldestFirstThenTheMode) {
  testing::TempDir dir;
  auto opened = Repository::open(dir.file("state.json"));
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  Repository& repo = *opened.value();
  // The repository opened on a missing file holds the seed's audit entry, and this one is appended
  // after it, as the expected body shows.
  AuditEntry review = Repository::audit("event.review", "event-exit-3", "pending", "confirmed");
  ASSERT_TRUE(repo.update([&](State& state) {
                    state.audit.push_back(review);
                    return Status();
                  })
                  .ok());

  const application app(repo, "", nullptr);
  http::Request request;
  request.method = "GET";
  request.target = "/api/v1/audit";
  http::Response response = testing::whole(app.auditList(request));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{\"entries\":[" + json::toJson(seedState().audit[0]) + "," + json::toJson(review) +
                               "],\"mode\":\"demo\"}\n");
}

TEST(AuditRoute, StateWithoutAnAuditListAnswersNull) {
  testing::TempDir dir;
  testing::writeFile(dir.file("state.json"), R"({"version": 1, "mode": "demo"})");
  auto opened = Repository::open(dir.file("state.json"));
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  const application app(*opened.value(), "", nullptr);
  // The answer is null, not an empty list, because the file has no audit key.
  EXPECT_EQ(testing::whole(app.auditList(http::Request{})).body, "{\"entries\":null,\"mode\":\"demo\"}\n");
}

}  // namespace
}  // namespace lumakor
