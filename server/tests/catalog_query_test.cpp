/*
 * Checks how the catalog filter reads a query string and which sample models it matches. Each case
 * builds a GET, passes its parameters through catalogParams and readCatalogFilter, and compares
 * either the error message or the q, offset and limit it kept. The same filter's matches is then
 * run over the sample catalog's models in order. Codec-list splitting and facet sorting are tested
 * on their own.
 */
#include "catalog/catalog_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/catalog_routes.h"
#include "catalog_files.h"

namespace lumakor {
namespace {

// Only the query string varies between cases; the path stays fixed.
http::Request catalogQuery(std::string_view query) {
  http::Request request;
  request.method = "GET";
  request.target = "/api/v1/device-catalog?" + std::string(query);
  return request;
}

// The first bad parameter in query order decides the error, and a repeated parameter keeps its
// first value, so limit=%2B7&limit=abc reads 7. Limits run 1–100 with a default of 50 and offsets
// run 0–1000000. q is trimmed and lowered, and it may hold 512 characters once trimmed.
TEST(CatalogFilter, ReadsTheQueryStringInOrder) {
  const std::string q512(512, 'q');
  const std::string b201(201, 'b');
  struct Case {
    std::string query;
    std::string error;  // "" when the filter reads
    std::string q = "";
    std::int64_t offset = 0;
    std::int64_t limit = 50;
  };
  const Case cases[] = {
      {"", ""},
      {"limit=100", "", "", 0, 100},
      {"limit=1", "", "", 0, 1},
      {"limit=%2B7&limit=abc", "", "", 0, 7},
      {"limit=+7", "invalid pagination"},  // a plus sign in a query string is a space
      {"limit=0", "invalid pagination"},
      {"limit=101", "invalid pagination"},
      {"limit=", "invalid pagination"},
      {"limit", "invalid pagination"},
      {"limit=ten", "invalid pagination"},
      {"limit=5.0", "invalid pagination"},
      {"limit=%2B-5", "invalid pagination"},
      {"limit=99999999999999999999", "invalid pagination"},
      {"offset=1000000", "", "", 1000000, 50},
      {"offset=-0", "", "", 0, 50},
      {"offset=1000001", "invalid pagination"},
      {"offset=-1", "invalid pagination"},
      {"offset=-1&limit=10", "invalid pagination"},
      {"q=" + q512, "", q512},
      {"q=%20%09" + q512 + "%20", "", q512},
      {"q=" + q512 + "q", "filter is too long"},
      {"q=+NightJar%20NJ+", "", "nightjar nj"},
      {"brand=" + std::string(200, 'b'), ""},
      {"brand=" + b201 + "&onvif=maybe", "filter is too long"},
      {"deviceType=" + std::string(101, 'd'), "filter is too long"},
      {"codec=" + std::string(41, 'c'), "filter is too long"},
      {"onvif=YES", "invalid ONVIF filter"},
      {"onvif=maybe&limit=0", "invalid ONVIF filter"},
      {"onvif=unknown&onvif=maybe", ""},
  };
  // An empty expected message stands for success, so one assertion covers both outcomes.
  for (const auto& c : cases) {
    auto filter = readCatalogFilter(catalogParams(catalogQuery(c.query)));
    ASSERT_EQ(filter.ok() ? "" : filter.error().message(), c.error) << c.query;
    if (!filter.ok()) continue;
    EXPECT_EQ(filter.value().q, c.q) << c.query;
    EXPECT_EQ(filter.value().offset, c.offset) << c.query;
    EXPECT_EQ(filter.value().limit, c.limit) << c.query;
  }
}

// q matches part of the text regardless of case, as jar%20NJ-8 shows. Brand and deviceType must
// match whole and with case, so brand=nightjar finds nothing. A codec must equal a whole listed
// codec, so H.26 matches nothing.
TEST(CatalogFilter, MatchesModelsOfTheSampleCatalog) {
  auto catalog = testing::loadShippedCatalog("reference-sample.json");
  ASSERT_NE(catalog, nullptr);
  struct Case {
    std::string query;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"q=nightjar n", {"nightjar-nj-12", "nightjar-nj-8"}},
      {"q=jar%20NJ-8", {"nightjar-nj-8"}},
      {"q=cx pro 4", {"corvex-cx-pro-4k"}},
      {"brand=NIGHTJAR", {"nightjar-nj-12", "nightjar-nj-8"}},
      {"brand=nightjar", {}},
      {"deviceType=Bullet camera", {"brightfield-bf-210", "corvex-cx-pro-4k", "quellwerk-q3"}},
      {"deviceType=bullet camera", {}},
      {"codec=MJPEG", {"brightfield-bf-310", "corvex-cx-pro-4k", "lumora-lo-7"}},
      {"codec=h.265&brand=Quellwerk", {"quellwerk-q1", "quellwerk-q3"}},
      {"codec=H.26", {}},
      {"onvif=unknown", {"brightfield-bf-110", "corvex-cx-mini", "nightjar-nj-12"}},
      {"onvif=no", {"ardent-a2", "brightfield-bf-310", "lumora-lo-7", "nightjar-nj-8"}},
      {"onvif=yes&q=lo", {"lumora-lo-5"}},
  };
  for (const auto& c : cases) {
    auto filter = readCatalogFilter(catalogParams(catalogQuery(c.query)));
    ASSERT_TRUE(filter.ok()) << c.query;
    std::vector<std::string> ids;
    for (const auto& model : catalog->models) {
      if (filter.value().matches(model)) ids.push_back(model.id);
    }
    EXPECT_EQ(ids, c.ids) << c.query;
  }
}

// Empty parts yield nothing, no-break spaces are trimmed like spaces, and case and repeats are
// kept.
TEST(CatalogFilter, CodecListsAreSplitAtCommasAndTrimmed) {
  std::vector<std::string> parts;
  forEachCodec(" H.264 ,,\xC2\xA0h.265\xC2\xA0, H.264,", [&](std::string_view part) { parts.emplace_back(part); });
  EXPECT_EQ(parts, (std::vector<std::string>{"H.264", "h.265", "H.264"}));
}

// The empty name sorts first. Names equal once lowered stay apart, here with H.264 before h.264.
TEST(CatalogFacets, SortByLoweredNameKeepingCaseVariantsApart) {
  const FacetCounts counts{{"MJPEG", 2}, {"h.264", 1}, {"H.265", 4}, {"H.264", 3}, {"", 5}};
  std::vector<std::string> names;
  for (const auto& facet : catalogFacets(counts)) names.push_back(facet.name + "=" + std::to_string(facet.count));
  EXPECT_EQ(names, (std::vector<std::string>{"=5", "H.264=3", "h.264=1", "H.265=4", "MJPEG=2"}));
}

}  // namespace
}  // namespace lumakor
