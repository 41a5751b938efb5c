/*
 * Checks that CatalogIndex answers every filter exactly as the record-by-record
 * catalogFilter::matches test does. It runs on the shipped sample and on a generated catalog of
 * mixed letter case, scripts and messy codec lists. expectSameAnswers compares against that linear
 * result three ways: the full walk, walks resumed from several start positions, and pages for many
 * offsets and limits. Other tests check that a visitor returning false stops the walk, that folded
 * codec keys are equal exactly when text::equalFold says so, and that the routes answer the same
 * bytes for a catalog without the loader's facets and index.
 */
#include "catalog/catalog_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "api/application.h"
#include "api/catalog_routes.h"
#include "catalog_files.h"
#include "json/writer.h"
#include "repository/repository.h"
#include "text/text.h"

namespace lumakor {
namespace {

// The query is joined after a '?' even when it is empty, so every request has a target of the form
// path?query for catalogParams to split.
http::Request get(std::string_view path, std::string_view query) {
  http::Request request;
  request.method = "GET";
  request.target = std::string(path) + "?" + std::string(query);
  return request;
}

// A filter that fails to parse fails the test and yields a default filter, so the comparisons that
// follow still run.
catalogFilter readFilter(std::string_view query) {
  auto filter = readCatalogFilter(catalogParams(get("/api/v1/device-catalog", query)));
  EXPECT_TRUE(filter.ok()) << query;
  return filter.ok() ? filter.value() : catalogFilter{};
}

// mixedCatalog is a few hundred research records whose names differ in
// letter case and script, whose codec lists repeat, pad and fold into one
// another, and one of whose models has a line feed in its name.
std::shared_ptr<const CameraCatalog> mixedCatalog() {
  // With six brands, record i takes brand i % 6. The model starts with the brand's first two
  // bytes, which for the Ä and Σ brands is one whole two-byte letter. For example, record 10 gets
  // Σigma and suffix 10 % 7 % 4 = 3, the one with a line feed.
  const std::array<std::string, 6> brands{"Quellwerk", "QUELLWERK", "Ärmel", "ärmel", "Σigma", "Nightjar"};
  const std::array<std::string, 4> deviceTypes{"Dome camera", "dome camera", "", "Kamera Ü"};
  const std::array<std::string, 8> codecs{"H.264, H.265", "h.264,MJPEG", " H.265+ ,, h.264 , H.264",
                                          "ÄVC, ävc",
                                          "\u212A-codec",  // a Kelvin sign folds to k
                                          "k-CODEC",      "ΣΑΣ, σας",    "\uFFFD-x"};
  const std::array<std::string, 4> suffixes{"Dome", "ΣΤΑΣΗ", "Box", "Line\nBreak"};
  std::vector<CameraReference> models;
  for (std::size_t i = 0; i < 420; ++i) {
    CameraReference model;
    model.id = "m-" + std::to_string(i);
    model.brand = brands[i % brands.size()];
    model.model = model.brand.substr(0, 2) + "-" + std::to_string(i) + " " + suffixes[i % 7 % suffixes.size()];
    // i % 5 gives 0 to 4, and % 4 folds 4 back to 0. The first device type therefore comes up
    // twice as often as the others, and index 2 gives an empty type.
    model.reportedDeviceType = deviceTypes[i % 5 % deviceTypes.size()];
    // Every ninth record has no codecs. The rest take list i % 11 % 8, so lists 0 to 2 recur more
    // often than the others.
    if (i % 9 != 0) model.reportedCodecs = codecs[i % 11 % codecs.size()];
    // Records with i % 4 == 0 leave onvif unset, which the onvif=unknown filter selects. i % 4 ==
    // 1 gives true and the other two remainders give false.
    if (i % 4 != 0) model.reportedOnvif = i % 4 == 1;
    model.sourceUrl = "https://www.luxriot.com/device/" + model.id;
    model.checkedAt = "2026-10-18";
    model.lifecycle = "unknown";
    models.push_back(std::move(model));
  }
  CameraCatalog catalog;
  catalog.schemaVersion = 1;
  catalog.retrievedAt = "2026-10-20T09:00:00Z";
  catalog.source.name = "Mixed";
  catalog.source.url = "https://www.luxriot.com/device/";
  catalog.models = List<CameraReference>(std::move(models));
  // The records go through JSON and readCameraCatalog so that the loader sorts them and builds the
  // index that expectSameAnswers requires. A read failure fails the test and returns null.
  auto loaded = readCameraCatalog(json::toJson(catalog));
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message());
  return loaded.ok() ? loaded.value() : nullptr;
}

// The filters compared on both catalogs, each on several pages.
const std::vector<std::string> kFilters{
    "",
    "codec=h.264",
    "codec=H.264",
    "codec=h.265%2B",
    "codec=%C3%A4vc",            // ävc, listed as ÄVC and ävc in one list
    "codec=K-codec",             // listed with a Kelvin sign and as k-CODEC
    "codec=%CF%83%CE%B1%CF%82",  // σας, listed as ΣΑΣ and σας
    "codec=%FF-x",               // an invalid byte compares as U+FFFD
    "codec=mjpeg",
    "codec=H.26",
    "codec=%20h.264",
    "brand=Quellwerk",
    "brand=QUELLWERK",
    "brand=%C3%A4rmel",
    "brand=NIGHTJAR",
    "brand=nobody",
    "deviceType=Dome%20camera",
    "deviceType=dome%20camera",
    "deviceType=Kamera%20%C3%9C",
    "deviceType=Bullet%20camera",
    "onvif=yes",
    "onvif=no",
    "onvif=unknown",
    "q=quell",
    "q=%20QUELL%20",
    "q=%CF%83",  // σ: a lowered Σ
    "q=line%0Abreak",
    "q=break%0Aqu",  // would run from one key into the next
    "q=k%0A",
    "q=-1",
    "q=e",
    "q=zzz",
    "q=nightjar%20n",
    "brand=Quellwerk&codec=h.264&q=-1",
    "deviceType=Dome%20camera&onvif=yes&codec=mjpeg",
    "q=e&onvif=no",
    "q=-12&brand=Nightjar",
    "codec=%FF-x&q=-1",  // a short list checked key by key
    "codec=%FF-x&q=%C3%A4",
    "q=2&codec=H.265&deviceType=&onvif=unknown",
    "brand=Quellwerk&deviceType=Kamera%20%C3%9C&onvif=no&codec=%C3%84VC&q=qu",
    "brand=Quellwerk&brand=QUELLWERK&onvif=no",
    "brand=Nightjar&codec=K-codec",
};

// plainMatches lists the ids that the model-by-model test accepts, in order.
std::vector<std::string> plainMatches(const CameraCatalog& catalog, const catalogFilter& filter) {
  std::vector<std::string> ids;
  for (const auto& model : catalog.models) {
    if (filter.matches(model)) ids.push_back(model.id);
  }
  return ids;
}

void expectSameAnswers(const CameraCatalog& catalog) {
  ASSERT_NE(catalog.index, nullptr);
  const CatalogIndex& index = *catalog.index;
  const auto& models = catalog.models.items();
  for (const auto& query : kFilters) {
    catalogFilter filter = readFilter(query);
    const std::vector<std::string> expected = plainMatches(catalog, filter);

    std::vector<std::string> visited;
    // The visitor always returns true, so the walk reaches every match. The matches must come in
    // catalog position order to equal the linear list.
    index.forEachMatch(filter, [&](std::uint32_t position) {
      visited.push_back(models[position].id);
      return true;
    });
    EXPECT_EQ(visited, expected) << query;

    // Resumed from any position, the walk gives the rest of the same matches.
    std::vector<std::uint32_t> positions;
    for (std::uint32_t p = 0; p < models.size(); ++p) {
      if (filter.matches(models[p])) positions.push_back(p);
    }
    const auto size = static_cast<std::uint32_t>(models.size());
    // Starts of size and size + 7 lie past the last position and must give nothing, while a start
    // of 1 skips only position 0.
    for (const std::uint32_t start : {1U, size / 3, size / 2 + 1, size - 1, size, size + 7}) {
      std::vector<std::uint32_t> rest;
      index.forEachMatch(
          filter,
          [&](std::uint32_t position) {
            rest.push_back(position);
            return true;
          },
          start);
      std::vector<std::uint32_t> wanted;
      std::copy_if(positions.begin(), positions.end(), std::back_inserter(wanted),
                   [&](std::uint32_t p) { return p >= start; });
      EXPECT_EQ(rest, wanted) << query << " from " << start;
    }

    const auto total = static_cast<std::int64_t>(expected.size());
    // With no matches, total - 1 is -1, which the check below skips. Offsets past the end must
    // give an empty page, while matches still counts every match.
    const std::vector<std::int64_t> offsets{0, 1, total - 1, total, total + 5, 1000000};
    for (const std::int64_t limit : {1, 7, 50, 100}) {
      for (const std::int64_t offset : offsets) {
        if (offset < 0) continue;
        // filter is this query's own copy, so setting offset and limit here affects only the pages
        // asked for below.
        filter.offset = offset;
        filter.limit = limit;
        const CatalogPage page = index.page(filter);
        std::vector<std::string> ids;
        for (const auto position : page.positions) ids.push_back(models[position].id);
        // Example: 10 matches with offset 7 and limit 50 give first = 7 and an end of min(57, 10)
        // = 10, so positions 7 to 9 are wanted.
        const auto first = std::min(offset, total);
        const std::vector<std::string> wanted(expected.begin() + first,
                                              expected.begin() + std::min(first + limit, total));
        EXPECT_EQ(page.matches, total) << query;
        EXPECT_EQ(ids, wanted) << query << " offset " << offset << " limit " << limit;
      }
    }
  }
}

TEST(CatalogIndex, AnswersAsTheModelByModelTestOnTheSample) {
  auto sample = testing::loadShippedCatalog("reference-sample.json");
  ASSERT_NE(sample, nullptr);
  expectSameAnswers(*sample);
}

TEST(CatalogIndex, AnswersAsTheModelByModelTestOnMixedNames) {
  auto mixed = mixedCatalog();
  ASSERT_NE(mixed, nullptr);
  expectSameAnswers(*mixed);
  // Every filter of the table that should find something does.
  for (const auto* query :
       {"codec=%C3%A4vc", "codec=K-codec", "codec=%CF%83%CE%B1%CF%82", "codec=%FF-x", "q=line%0Abreak", "q=%CF%83"}) {
    EXPECT_FALSE(plainMatches(*mixed, readFilter(query)).empty()) << query;
  }
  EXPECT_TRUE(plainMatches(*mixed, readFilter("q=break%0Aqu")).empty());
}

TEST(CatalogIndex, StopsWhenTheVisitorDoes) {
  auto mixed = mixedCatalog();
  ASSERT_NE(mixed, nullptr);
  for (const auto* query : {"", "codec=h.264", "q=e", "onvif=no&q=-1"}) {
    int visits = 0;
    // The visitor returns false on its third call. Exactly three visits shows the walk stops at
    // once, which requires each of these queries to match at least three records.
    mixed->index->forEachMatch(readFilter(query), [&](std::uint32_t) { return ++visits < 3; });
    EXPECT_EQ(visits, 3) << query;
  }
}

TEST(CatalogIndex, FoldedCodecsAreEqualExactlyWhenTheFoldingComparisonSays) {
  const std::vector<std::string> names{"H.264",    "h.264", "H.265", "ÄVC", "ävc",  "\u212A", "k",
                                       "K",        "ΣΑΣ",   "σας",   "σασ", "\xFF", "\uFFFD", "\xC3",
                                       "\xC3\xA4", "ß",     "SS",    "",    "ǅ",    "ǆ",      "Ǆ"};
  // All 21 names are compared with all 21, including invalid and cut-off UTF-8 bytes and the empty
  // string. The folding key and the folding comparison must therefore agree in both directions.
  for (const auto& a : names) {
    for (const auto& b : names) {
      EXPECT_EQ(foldedCodec(a) == foldedCodec(b), text::equalFold(a, b)) << a << " / " << b;
    }
  }
}

// A catalog put together without the loader has neither facets nor index;
// the routes then build both for the request and answer the same bytes.
TEST(CatalogIndex, RoutesAnswerTheSameWithoutTheLoadersIndex) {
  // The application takes a repository, so one is opened on a file in a private temporary
  // directory.
  testing::TempDir dir;
  auto repo = Repository::open(dir.file("state.json"));
  ASSERT_TRUE(repo.ok()) << repo.error().message();
  auto mixed = mixedCatalog();
  ASSERT_NE(mixed, nullptr);
  // bare copies the loaded catalog and drops its facets and index. Both applications then serve
  // the same records and differ only in whether the routes must build the index for the request.
  auto bare = std::make_shared<CameraCatalog>(*mixed);
  bare->facets = nullptr;
  bare->index = nullptr;
  const application indexed(*repo.value(), "", mixed);
  const application unindexed(*repo.value(), "", bare);
  for (const auto* query : {"codec=H.264&offset=3&limit=2", "q=e&onvif=no", "brand=nobody"}) {
    EXPECT_EQ(indexed.deviceCatalog(get("/api/v1/device-catalog", query)).body,
              unindexed.deviceCatalog(get("/api/v1/device-catalog", query)).body)
        << query;
    // The export answers as a stream, so materialize collects all of its bytes before they are
    // compared.
    EXPECT_EQ(http::materialize(indexed.exportDeviceCatalog(get("/api/v1/device-catalog/export", query))),
              http::materialize(unindexed.exportDeviceCatalog(get("/api/v1/device-catalog/export", query))))
        << query;
  }
}

}  // namespace
}  // namespace lumakor
