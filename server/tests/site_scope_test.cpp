/*
 * Checks http::scopedState, which fills a view of the state narrowed by the siteId query
 * parameter, or returns a refusal when the named site is not in state.sites.
 */
#include "api/site_scope.h"

#include <gtest/gtest.h>

namespace lumakor {
namespace {

// Only the method and target are set, so the site can come from the query string alone.
http::Request get(std::string target) {
  http::Request request;
  request.method = "GET";
  request.target = std::move(target);
  return request;
}

Event at(std::string id, std::string site, std::string camera) {
  Event e;
  e.id = std::move(id);
  e.siteId = std::move(site);
  e.cameraId = std::move(camera);
  return e;
}

TEST(ScopedState, NarrowsCamerasAndEventsToTheSite) {
  State state;
  state.sites = {{"site-a"}, {"site-b"}, {"site-empty"}};
  state.cameras = {{"cam-a", "site-a"}, {"cam-b", "site-b"}};
  state.people = {{"p1"}};
  state.events = {at("e1", "site-a", "cam-a"), at("e2", "site-b", "cam-b"), at("e3", "site-a", "cam-b"),
                  at("e4", "site-a", "cam-x"), at("e5", "site-a", "cam-a")};

  struct Case {
    const char* target;
    std::vector<std::string> cameras;
    std::vector<std::string> events;
  };
  // For site-a the view keeps e1 and e5 but drops e3, whose camera belongs to site-b, and e4,
  // whose camera is unknown. An event must name the site and come from one of the site's cameras.
  // An absent or empty siteId keeps everything, and with two siteId values the first one wins.
  const Case cases[] = {
      {"/x", {"cam-a", "cam-b"}, {"e1", "e2", "e3", "e4", "e5"}},
      {"/x?siteId=", {"cam-a", "cam-b"}, {"e1", "e2", "e3", "e4", "e5"}},
      {"/x?siteId=site-a", {"cam-a"}, {"e1", "e5"}},
      {"/x?siteId=site-b&siteId=site-a", {"cam-b"}, {"e2"}},
      {"/x?siteId=site-empty", {}, {}},
  };
  for (const auto& c : cases) {
    State view;
    // A false result means no refusal, and the view holds the narrowed state.
    ASSERT_FALSE(http::scopedState(get(c.target), state, view)) << c.target;
    std::vector<std::string> cameras, events;
    for (const Camera& camera : view.cameras) cameras.push_back(camera.id);
    for (const Event& event : view.events) events.push_back(event.id);
    EXPECT_EQ(cameras, c.cameras) << c.target;
    EXPECT_EQ(events, c.events) << c.target;
    // An empty selection, as for site-empty, must still be an empty list and not a null one.
    EXPECT_FALSE(view.cameras.isNull()) << c.target;
    // Sites and people pass through unnarrowed.
    EXPECT_EQ(view.sites, state.sites);
    EXPECT_EQ(view.people, state.people);
  }
}

// The site id must match exactly: a different letter case or an encoded trailing space is refused
// just like an unknown id.
TEST(ScopedState, RefusesASiteThatDoesNotExist) {
  State state;
  state.sites = {{"site-a"}};
  for (const char* target : {"/x?siteId=site-x", "/x?siteId=SITE-A", "/x?siteId=site-a%20"}) {
    State view;
    auto refusal = http::scopedState(get(target), state, view);
    ASSERT_TRUE(refusal) << target;
    EXPECT_EQ(refusal->status, 400);
    EXPECT_EQ(refusal->body, "{\"error\":{\"code\":\"site_not_found\",\"message\":\"Site not found\"}}\n");
  }
}

}  // namespace
}  // namespace lumakor
