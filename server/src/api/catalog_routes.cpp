#include "api/catalog_routes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/application.h"
#include "catalog/catalog.h"
#include "catalog/catalog_index.h"
#include "catalog/catalog_query.h"
#include "csv/csv.h"
#include "http/respond.h"

namespace lumakor {

namespace {

constexpr std::string_view kReferenceNotice =
    "Справочник по внешнему источнику. Записи не подтверждают совместимость с lumaKor или ONVIF conformance; "
    "возраст модели и жизненный цикл не установлены.";
constexpr std::string_view kOmittedNotice =
    "Исследовательский каталог не включён в эту сборку: права на его распространение не установлены. "
    "Подтверждённые модели появятся после испытаний оборудования.";

constexpr std::string_view kCsvDisposition = "attachment; filename=\"lumakor-reference-catalog.csv\"";

// What a CSV cell says when the source makes no claim.
constexpr std::string_view kUnknown = "unknown";

constexpr std::array<std::string_view, 19> kExportHeader{
    "Brand",
    "Model",
    "Source device type",
    "Source codecs",
    "Source protocols",
    "Source ONVIF claim (not conformance)",
    "Source firmware",
    "lumaKor tested",
    "Lifecycle",
    "Source URL",
    "Checked at",
    "Source kind",
    "Manufacturer URL",
    "Manufacturer checked at",
    "Manufacturer codecs",
    "Manufacturer protocols",
    "Manufacturer ONVIF claim",
    "Manufacturer lifecycle",
    "Manufacturer note",
};

// CatalogAnswer is the answer of the query route.
struct CatalogAnswer {
  std::vector<FacetEntry> brands;
  std::vector<FacetEntry> codecs;
  std::vector<FacetEntry> deviceTypes;
  std::int64_t limit = 0;
  std::int64_t manufacturerEvidenceModels = 0;
  std::string mode;
  std::vector<CameraReference> models;
  std::string notice;
  std::int64_t offset = 0;
  std::string retrievedAt;
  CatalogSource source;
  std::int64_t testedInLumaKor = 0;  // no model of the catalog has been tried with this system
  std::int64_t totalBrands = 0;
  std::int64_t totalMatches = 0;
  std::int64_t totalModels = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("brands", &CatalogAnswer::brands),
                      json::field("codecs", &CatalogAnswer::codecs),
                      json::field("deviceTypes", &CatalogAnswer::deviceTypes),
                      json::field("limit", &CatalogAnswer::limit),
                      json::field("manufacturerEvidenceModels", &CatalogAnswer::manufacturerEvidenceModels),
                      json::field("mode", &CatalogAnswer::mode),
                      json::field("models", &CatalogAnswer::models),
                      json::field("notice", &CatalogAnswer::notice),
                      json::field("offset", &CatalogAnswer::offset),
                      json::field("retrievedAt", &CatalogAnswer::retrievedAt),
                      json::field("source", &CatalogAnswer::source),
                      json::field("testedInLumaKor", &CatalogAnswer::testedInLumaKor),
                      json::field("totalBrands", &CatalogAnswer::totalBrands),
                      json::field("totalMatches", &CatalogAnswer::totalMatches),
                      json::field("totalModels", &CatalogAnswer::totalModels)};
  }
};
static_assert(json::keysAscending<CatalogAnswer>());

// refuseRequest returns the answer for a request that cannot be served: no
// catalog, or a filter that does not read. Both routes answer these in JSON.
std::optional<http::Response> refuseRequest(const CameraCatalog* catalog, const Result<catalogFilter>& filter) {
  if (catalog == nullptr) return http::fail(503, "catalog_unavailable", "Reference catalog is not installed");
  if (!filter.ok()) return http::fail(400, "invalid_catalog_filter", filter.error().message());
  return std::nullopt;
}

std::string_view orUnknown(const std::optional<std::string>& claim) { return claim ? *claim : kUnknown; }

std::string_view orUnknown(const std::optional<bool>& claim) {
  if (!claim) return kUnknown;
  return *claim ? "true" : "false";
}

// exportFields returns the cells of one model's line, each made formula-safe.
std::array<std::string, kExportHeader.size()> exportFields(const CameraReference& model) {
  static const ManufacturerEvidence kNoEvidence;
  const bool hasEvidence = model.manufacturerEvidence.has_value();
  const ManufacturerEvidence& evidence = hasEvidence ? *model.manufacturerEvidence : kNoEvidence;
  auto evidenceClaim = [&](const auto& claim) { return hasEvidence ? orUnknown(claim) : std::string_view(); };
  const std::array<std::string_view, kExportHeader.size()> cells{
      model.brand,
      model.model,
      model.reportedDeviceType,
      orUnknown(model.reportedCodecs),
      orUnknown(model.reportedProtocols),
      orUnknown(model.reportedOnvif),
      orUnknown(model.sourceFirmware),
      "not_tested",
      model.lifecycle,
      model.sourceUrl,
      model.checkedAt,
      model.sourceKind.empty() ? kResearchSourceKind : std::string_view(model.sourceKind),
      evidence.sourceUrl,
      evidence.checkedAt,
      evidenceClaim(evidence.reportedCodecs),
      evidenceClaim(evidence.reportedProtocols),
      evidenceClaim(evidence.reportedOnvif),
      evidence.lifecycle,
      evidence.note,
  };
  std::array<std::string, kExportHeader.size()> fields;
  std::transform(cells.begin(), cells.end(), fields.begin(), csv::csvSafe);
  return fields;
}

// IndexedCatalog is the facets and the index of a catalog, the loader's or,
// for a catalog that did not come from the loader, built for one request.
class IndexedCatalog {
 public:
  explicit IndexedCatalog(const CameraCatalog& catalog) : facets_(catalog.facets), index_(catalog.index) {
    if (facets_ == nullptr) facets_ = std::make_shared<const CatalogFacets>(countCatalogFacets(catalog.models));
    if (index_ == nullptr) index_ = std::make_shared<const CatalogIndex>(catalog.models);
  }
  [[nodiscard]] const CatalogFacets& facets() const { return *facets_; }
  [[nodiscard]] const CatalogIndex& index() const { return *index_; }
  [[nodiscard]] std::shared_ptr<const CatalogIndex> sharedIndex() const { return index_; }

 private:
  std::shared_ptr<const CatalogFacets> facets_;
  std::shared_ptr<const CatalogIndex> index_;
};

// CatalogExport writes the CSV export a piece at a time: the byte-order mark
// and the header line first, then one line per matching model, resuming
// after the last model written.
class CatalogExport {
 public:
  CatalogExport(std::shared_ptr<const CameraCatalog> catalog, std::shared_ptr<const CatalogIndex> index,
                catalogFilter filter)
      : catalog_(std::move(catalog)), index_(std::move(index)), filter_(std::move(filter)) {}

  bool operator()(http::BodyWriter& out) {
    Counted counted(out);
    csv::Writer writer(counted);
    bool writing = true;
    if (!started_) {
      writing = writer.writeRaw(csv::kByteOrderMark) && writer.writeRecordRange(kExportHeader);
      started_ = true;
    }
    // Lines may be long (the free texts have no limit), so a piece ends
    // after so many bytes or so many models, whichever comes first.
    const auto& models = catalog_->models.items();
    bool more = false;
    std::size_t written = 0;
    if (writing) {
      index_->forEachMatch(
          filter_,
          [&](std::uint32_t position) {
            if (written == kModelsPerPiece || counted.bytes >= kBytesPerPiece) {
              more = true;  // this match starts the next piece
              return false;
            }
            writing = writer.writeRecordRange(exportFields(models[position]));
            next_ = position + 1;
            ++written;
            return writing;
          },
          next_);
    }
    return writer.flush() && writing && more;
  }

 private:
  static constexpr std::size_t kModelsPerPiece = 256;
  static constexpr std::size_t kBytesPerPiece = std::size_t{16} * 1024;

  // Counted passes the bytes on and counts them (as the CSV writer hands
  // them over, 4 KiB at a time).
  class Counted final : public http::BodyWriter {
   public:
    explicit Counted(http::BodyWriter& out) : out_(out) {}
    bool write(std::string_view bytes) override {
      this->bytes += bytes.size();
      return out_.write(bytes);
    }
    std::size_t bytes = 0;

   private:
    http::BodyWriter& out_;
  };

  std::shared_ptr<const CameraCatalog> catalog_;
  std::shared_ptr<const CatalogIndex> index_;
  catalogFilter filter_;
  std::uint32_t next_ = 0;  // the first model not yet looked at
  bool started_ = false;
};

}  // namespace

CatalogParams catalogParams(const http::Request& request) {
  const http::QueryParams query = request.query();
  return {.q = query.get("q"),
          .brand = query.get("brand"),
          .deviceType = query.get("deviceType"),
          .onvif = query.get("onvif"),
          .codec = query.get("codec"),
          .offset = query.first("offset"),
          .limit = query.first("limit")};
}

http::Response application::deviceCatalog(const http::Request& request) const {
  auto filter = readCatalogFilter(catalogParams(request));
  if (auto refusal = refuseRequest(catalog.get(), filter)) return *refusal;

  // The facets ignore the filter: the loader counted them. The index finds
  // the matches; only those on the requested page are copied.
  const IndexedCatalog indexed(*catalog);
  const CatalogFacets* facets = &indexed.facets();
  const catalogFilter& wanted = filter.value();
  const CatalogPage page = indexed.index().page(wanted);
  const std::int64_t matches = page.matches;
  CatalogAnswer answer;
  const auto& models = catalog->models.items();
  answer.models.reserve(page.positions.size());
  for (const std::uint32_t position : page.positions) answer.models.push_back(models[position]);

  answer.brands = facets->brands;
  answer.codecs = facets->codecs;
  answer.deviceTypes = facets->deviceTypes;
  answer.limit = wanted.limit;
  answer.manufacturerEvidenceModels = facets->manufacturerEvidenceModels;
  answer.mode = catalog->intentionallyOmitted() ? "omitted" : "reference";
  answer.notice = catalog->intentionallyOmitted() ? kOmittedNotice : kReferenceNotice;
  // An offset past the last match is reported as the number of matches.
  answer.offset = std::min(wanted.offset, matches);
  answer.retrievedAt = catalog->retrievedAt;
  answer.source = catalog->source;
  answer.totalBrands = static_cast<std::int64_t>(facets->brands.size());
  answer.totalMatches = matches;
  answer.totalModels = static_cast<std::int64_t>(models.size());
  return http::respond(200, answer);
}

http::Response application::exportDeviceCatalog(const http::Request& request) const {
  auto filter = readCatalogFilter(catalogParams(request));
  if (auto refusal = refuseRequest(catalog.get(), filter)) return *refusal;

  http::Response response;
  response.headers.set("Content-Type", csv::kContentType);
  response.headers.set("Content-Disposition", kCsvDisposition);
  // Every match is exported: offset and limit were checked but page only the query route.
  // The body is produced after this returns; it holds its own references to
  // the catalog and its index.
  response.streamBody = [catalog = catalog, index = IndexedCatalog(*catalog).sharedIndex(),
                         filter = std::move(filter).value()] {
    return http::BodySource(CatalogExport{catalog, index, filter});
  };
  return response;
}

}  // namespace lumakor
