/*
 * Tests the device catalog's JSON query route and its CSV export, run through application() over a
 * repository opened in a temporary directory. SetUp loads a two-model fixture from kTwoModels, the
 * shipped sample, and catalog.json, which the tests expect to answer in omitted mode. query and
 * exportCsv build a GET to the matching path and call deviceCatalog or exportDeviceCatalog, so
 * each call picks its own catalog. A null catalog stands for one that is not installed. The checks
 * cover refusals, facet counts, paging and CSV escaping.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/application.h"
#include "catalog_files.h"
#include "csv/csv.h"
#include "repository/repository.h"

namespace lumakor {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The '?' is added only for a non-empty query, so an empty query gives the bare path.
http::Request catalogGet(std::string_view path, std::string_view query) {
  http::Request request;
  request.method = "GET";
  request.target = std::string(path) + (query.empty() ? "" : "?") + std::string(query);
  return request;
}

// Two models: a research record with no claims at all whose brand looks like
// a formula, and a manufacturer record with its evidence.
constexpr std::string_view kTwoModels = R"({"schemaVersion":1,"retrievedAt":"2026-10-20",
  "source":{"name":"Fixture","url":"https://www.luxriot.com/device/","scope":"two","totalBrands":2,
            "completedBrands":2,"totalModels":2,"fullSourceCoverage":true},
  "models":[
   {"id":"m1","brand":"Brightfield","model":"BF-410","reportedDeviceType":"PTZ camera","reportedCodecs":"H.265",
    "reportedOnvif":false,"sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-19",
    "lifecycle":"unknown","sourceKind":"manufacturer",
    "manufacturerEvidence":{"brand":"Brightfield","model":"BF-410",
      "sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-20",
      "reportedProtocols":"RTSP, ONVIF","reportedOnvif":true,"lifecycle":"discontinued","note":" -see BF-420"}},
   {"id":"r1","brand":"=Corvex","model":"CX Pro","sourceUrl":"https://www.luxriot.com/device/cx-pro",
    "checkedAt":"2026-10-16","lifecycle":"unknown"}]})";

// This is the first line of every export, after the byte order mark.
// ExportFollowsTheFilterInCatalogOrder skips exactly its size to reach the data lines, so it must
// match the writer byte for byte.
constexpr std::string_view kExportHeader =
    "Brand,Model,Source device type,Source codecs,Source protocols,Source ONVIF claim (not conformance),"
    "Source firmware,lumaKor tested,Lifecycle,Source URL,Checked at,Source kind,Manufacturer URL,"
    "Manufacturer checked at,Manufacturer codecs,Manufacturer protocols,Manufacturer ONVIF claim,"
    "Manufacturer lifecycle,Manufacturer note\n";

class CatalogRoutes : public ::testing::Test {
 protected:
  // A fatal assertion here ends SetUp, and gtest then skips the test body. The two shipped
  // catalogs are not checked for null at this point.
  void SetUp() override {
    auto opened = Repository::open(dir.file("state.json"));
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    repo = std::move(opened.value());
    auto loaded = files.load(kTwoModels);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message();
    twoModels = loaded.value();
    sample = testing::loadShippedCatalog("reference-sample.json");
    omitted = testing::loadShippedCatalog("catalog.json");
  }

  http::Response query(const std::shared_ptr<const CameraCatalog>& catalog, std::string_view query = "") {
    return application(*repo, "", catalog).deviceCatalog(catalogGet("/api/v1/device-catalog", query));
  }

  http::Response exportCsv(const std::shared_ptr<const CameraCatalog>& catalog, std::string_view query = "") {
    return application(*repo, "", catalog).exportDeviceCatalog(catalogGet("/api/v1/device-catalog/export", query));
  }

  // dir is declared before repo, so repo is destroyed first while its state file's directory still
  // exists.
  testing::TempDir dir;
  std::unique_ptr<Repository> repo;
  testing::CatalogFiles files;
  std::shared_ptr<const CameraCatalog> twoModels;
  std::shared_ptr<const CameraCatalog> sample;
  std::shared_ptr<const CameraCatalog> omitted;
};

// Both routes refuse alike and in JSON, the export included. A missing catalog answers 503 even
// when the filter is bad, as limit=0 shows. A bad filter answers 400 with the reader's message,
// and the omitted catalog still validates its filter.
TEST_F(CatalogRoutes, RefusalsAnswerInJson) {
  struct Case {
    std::shared_ptr<const CameraCatalog> catalog;
    std::string query;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {nullptr, "", 503, R"({"error":{"code":"catalog_unavailable","message":"Reference catalog is not installed"}})"},
      {nullptr, "limit=0", 503,
       R"({"error":{"code":"catalog_unavailable","message":"Reference catalog is not installed"}})"},
      {sample, "limit=0", 400, R"({"error":{"code":"invalid_catalog_filter","message":"invalid pagination"}})"},
      {sample, "onvif=YES", 400, R"({"error":{"code":"invalid_catalog_filter","message":"invalid ONVIF filter"}})"},
      {omitted, "codec=" + std::string(41, 'c'), 400,
       R"({"error":{"code":"invalid_catalog_filter","message":"filter is too long"}})"},
  };
  for (const auto& c : cases) {
    // Each case goes to both routes; the materialized body is the JSON followed by a newline.
    for (const auto& response : {query(c.catalog, c.query), exportCsv(c.catalog, c.query)}) {
      EXPECT_EQ(response.status, c.status) << c.query;
      EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8");
      EXPECT_EQ(http::materialize(response), c.body + "\n") << c.query;
    }
  }
}

// With limit=1 and offset=1 the page holds only m1, while totalMatches stays 2. Facets count both
// models, '=Corvex' sorts before 'Brightfield', and r1's absent device type becomes an empty-named
// facet. Top-level keys are ascending, model objects keep their own field order, and absent
// optional values such as the evidence codecs are written as null.
TEST_F(CatalogRoutes, AnswersCountsFacetsAndOnePage) {
  auto response = query(twoModels, "limit=1&offset=1");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(
      response.body,
      R"({"brands":[{"count":1,"name":"=Corvex"},{"count":1,"name":"Brightfield"}],"codecs":[{"count":1,"name":"H.265"}],)"
      R"("deviceTypes":[{"count":1,"name":""},{"count":1,"name":"PTZ camera"}],"limit":1,"manufacturerEvidenceModels":1,)"
      R"("mode":"reference","models":[{"id":"m1","brand":"Brightfield","model":"BF-410","reportedDeviceType":"PTZ camera",)"
      R"("reportedCodecs":"H.265","reportedProtocols":null,"reportedOnvif":false,"sourceFirmware":null,)"
      R"("sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-19","testedInLumaKor":false,)"
      R"("lifecycle":"unknown","sourceKind":"manufacturer","manufacturerEvidence":{"brand":"Brightfield","model":"BF-410",)"
      R"("sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-20","reportedCodecs":null,)"
      R"("reportedProtocols":"RTSP, ONVIF","reportedOnvif":true,"lifecycle":"discontinued","note":" -see BF-420"}}],)"
      R"("notice":"Справочник по внешнему источнику. Записи не подтверждают совместимость с lumaKor или ONVIF )"
      R"(conformance; возраст модели и жизненный цикл не установлены.","offset":1,"retrievedAt":"2026-10-20",)"
      R"("source":{"name":"Fixture","url":"https://www.luxriot.com/device/","scope":"two","totalBrands":2,)"
      R"("completedBrands":2,"totalModels":2,"fullSourceCoverage":true,"failedBrands":null},"testedInLumaKor":0,)"
      R"("totalBrands":2,"totalMatches":2,"totalModels":2})"
      "\n");
  // Offset 0 gives r1 although the fixture lists m1 first. r1's absent device type is written as
  // an empty string, while codecs, protocols and ONVIF are null. No sourceKind or
  // manufacturerEvidence key follows lifecycle.
  EXPECT_THAT(query(twoModels, "limit=1").body,
              HasSubstr(R"("models":[{"id":"r1","brand":"=Corvex","model":"CX Pro","reportedDeviceType":"",)"
                        R"("reportedCodecs":null,"reportedProtocols":null,"reportedOnvif":null,"sourceFirmware":null,)"
                        R"("sourceUrl":"https://www.luxriot.com/device/cx-pro","checkedAt":"2026-10-16",)"
                        R"("testedInLumaKor":false,"lifecycle":"unknown"}])"));
}

// Facets, totalBrands and totalModels describe the whole catalog whatever the filter; only
// totalMatches, models and the paging echo change.
TEST_F(CatalogRoutes, CountsCoverTheWholeCatalogWhateverTheFilter) {
  const std::string all = query(sample).body;
  EXPECT_THAT(all, HasSubstr(R"("limit":50,"manufacturerEvidenceModels":8,"mode":"reference",)"));
  EXPECT_THAT(all, HasSubstr(R"("offset":0,)"));
  EXPECT_THAT(all, HasSubstr(R"("totalBrands":6,"totalMatches":14,"totalModels":14})"));
  // Codec parts count apart by exact text, a part named twice counts twice,
  // and an empty device type is a facet of its own.
  EXPECT_THAT(all, StartsWith(R"({"brands":[{"count":1,"name":"ardent"},{"count":4,"name":"Brightfield"},)"
                              R"({"count":2,"name":"Corvex"},{"count":2,"name":"Lumora Optics"},)"
                              R"({"count":2,"name":"NIGHTJAR"},{"count":3,"name":"Quellwerk"}],)"
                              R"("codecs":[{"count":8,"name":"H.264"},{"count":1,"name":"h.264"},)"
                              R"({"count":6,"name":"H.265"},{"count":1,"name":"h.265"},{"count":3,"name":"MJPEG"}],)"
                              R"("deviceTypes":[{"count":1,"name":""},)"));

  const std::string filtered = query(sample, "q=nightjar&offset=5&limit=3").body;
  // Everything before the "limit" key is the facet part, which the filtered answer must repeat
  // byte for byte.
  const std::string facets = all.substr(0, all.find(R"("limit":)"));
  EXPECT_THAT(filtered, StartsWith(facets + R"("limit":3,"manufacturerEvidenceModels":8,)"));
  EXPECT_THAT(filtered, HasSubstr(R"("models":[],)"));
  // Offset 5 is past the two nightjar matches, so the reported offset is brought down to
  // totalMatches, 2, with an empty page instead of a refusal.
  EXPECT_THAT(filtered, HasSubstr(R"("offset":2,)"));
  EXPECT_THAT(filtered, HasSubstr(R"("totalBrands":6,"totalMatches":2,"totalModels":14})"));
}

// The omitted catalog answers mode "omitted" with empty facets and models whatever q says, and its
// failedBrands is an empty list rather than null.
TEST_F(CatalogRoutes, OmittedCatalogAnswersItsModeAndNotice) {
  EXPECT_EQ(query(omitted, "q=anything").body,
            R"({"brands":[],"codecs":[],"deviceTypes":[],"limit":50,"manufacturerEvidenceModels":0,"mode":"omitted",)"
            R"("models":[],"notice":"Исследовательский каталог не включён в эту сборку: права на его распространение )"
            R"(не установлены. Подтверждённые модели появятся после испытаний оборудования.","offset":0,)"
            R"("retrievedAt":"","source":{"name":"lumaKor empty catalog","url":"",)"
            R"("scope":"No research catalog records are shipped with this build.","totalBrands":0,"completedBrands":0,)"
            R"("totalModels":0,"fullSourceCoverage":false,"failedBrands":[]},"testedInLumaKor":0,"totalBrands":0,)"
            R"("totalMatches":0,"totalModels":0})"
            "\n");
}

// limit and offset are checked but not applied, so offset 5 still exports both rows. Absent claims
// become 'unknown', absent manufacturer cells stay empty, and tested is 'not_tested'. '=Corvex'
// and ' -see BF-420' gain a leading apostrophe, and "RTSP, ONVIF" is quoted for its comma.
TEST_F(CatalogRoutes, ExportWritesEveryMatchAsSafeCsv) {
  auto response = exportCsv(twoModels, "limit=1&offset=5");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers.get("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(response.headers.get("Content-Disposition"), "attachment; filename=\"lumakor-reference-catalog.csv\"");
  EXPECT_EQ(http::materialize(response),
            std::string(csv::kByteOrderMark) + std::string(kExportHeader) +
                "'=Corvex,CX Pro,,unknown,unknown,unknown,unknown,not_tested,unknown,"
                "https://www.luxriot.com/device/cx-pro,2026-10-16,luxriot,,,,,,,\n"
                "Brightfield,BF-410,PTZ camera,H.265,unknown,false,unknown,not_tested,unknown,"
                "https://www.dahuasecurity.com/products/bf-410,2026-10-19,manufacturer,"
                "https://www.dahuasecurity.com/products/bf-410,2026-10-20,unknown,\"RTSP, ONVIF\",true,discontinued,"
                "' -see BF-420\n");
}

// Rows follow the model order and ignore limit, so q=nightjar&limit=1 gives both NIGHTJAR rows.
// codec=mjpeg matches MJPEG. With no match, or with the omitted catalog, only the header is
// written.
TEST_F(CatalogRoutes, ExportFollowsTheFilterInCatalogOrder) {
  struct Case {
    std::shared_ptr<const CameraCatalog> catalog;
    std::string query;
    std::string brandsAndModels;  // the first two cells of each line after the header
  };
  const Case cases[] = {
      {sample, "q=nightjar&limit=1", "NIGHTJAR,NJ-12 Turret|NIGHTJAR,NJ-8 Thermal|"},
      {sample, "codec=mjpeg", "Brightfield,BF-310 Dome|Corvex,CX Pro 4K|Lumora Optics,LO-7 Box|"},
      {sample, "brand=nobody", ""},
      {omitted, "", ""},
  };
  for (const auto& c : cases) {
    std::string body = http::materialize(exportCsv(c.catalog, c.query));
    ASSERT_THAT(body, StartsWith(std::string(csv::kByteOrderMark) + std::string(kExportHeader))) << c.query;
    std::string lines;
    std::size_t at = csv::kByteOrderMark.size() + kExportHeader.size();
    while (at < body.size()) {
      std::size_t end = body.find('\n', at);
      std::string line = body.substr(at, end - at);
      // The search for the second comma starts just past the first, so 'NIGHTJAR,NJ-12 Turret,...'
      // keeps 'NIGHTJAR,NJ-12 Turret'.
      lines += line.substr(0, line.find(',', line.find(',') + 1)) + "|";
      at = end + 1;
    }
    EXPECT_EQ(lines, c.brandsAndModels) << c.query;
  }
}

}  // namespace
}  // namespace lumakor
