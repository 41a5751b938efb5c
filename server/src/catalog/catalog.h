#pragma once

// The reference device catalog: a read-only list of camera models gathered
// from an outside research source and from manufacturers' own product pages.
// It is read from its JSON file once at start, checked record by record for
// provenance, sorted, and then only read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/fields.h"
#include "json/packed_list.h"
#include "support/error.h"
#include "support/list.h"
#include "support/optional_box.h"

namespace lumakor {

// FailedBrand is a brand whose pages the research source could not read.
struct FailedBrand {
  std::string url;
  std::string error;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("url", &FailedBrand::url), json::field("error", &FailedBrand::error)};
  }
};

// CatalogSource describes the research source. The loader checks it only in
// an omitted catalog; otherwise it reaches clients as stored.
struct CatalogSource {
  std::string name;
  std::string url;
  std::string scope;
  std::int64_t totalBrands = 0;
  std::int64_t completedBrands = 0;
  std::int64_t totalModels = 0;
  bool fullSourceCoverage = false;
  // Packed: a file may list millions of tiny entries, which are passed on
  // as loaded, and each costs a few bytes this way.
  json::PackedList<FailedBrand> failedBrands;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &CatalogSource::name),
                      json::field("url", &CatalogSource::url),
                      json::field("scope", &CatalogSource::scope),
                      json::field("totalBrands", &CatalogSource::totalBrands),
                      json::field("completedBrands", &CatalogSource::completedBrands),
                      json::field("totalModels", &CatalogSource::totalModels),
                      json::field("fullSourceCoverage", &CatalogSource::fullSourceCoverage),
                      json::field("failedBrands", &CatalogSource::failedBrands)};
  }
};

// CatalogDistribution says how the catalog may be distributed; only the
// omitted-catalog marker carries one.
struct CatalogDistribution {
  std::string kind;
  std::string reason;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("kind", &CatalogDistribution::kind),
                      json::field("reason", &CatalogDistribution::reason)};
  }
};

// ManufacturerEvidence is what a manufacturer's own page says about a model.
// Absent claims stay null through to the API and the CSV export.
struct ManufacturerEvidence {
  std::string brand;
  std::string model;
  std::string sourceUrl;
  std::string checkedAt;
  std::optional<std::string> reportedCodecs;
  std::optional<std::string> reportedProtocols;
  std::optional<bool> reportedOnvif;
  std::string lifecycle;
  std::string note;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("brand", &ManufacturerEvidence::brand),
                      json::field("model", &ManufacturerEvidence::model),
                      json::field("sourceUrl", &ManufacturerEvidence::sourceUrl),
                      json::field("checkedAt", &ManufacturerEvidence::checkedAt),
                      json::field("reportedCodecs", &ManufacturerEvidence::reportedCodecs),
                      json::field("reportedProtocols", &ManufacturerEvidence::reportedProtocols),
                      json::field("reportedOnvif", &ManufacturerEvidence::reportedOnvif),
                      json::field("lifecycle", &ManufacturerEvidence::lifecycle),
                      json::field("note", &ManufacturerEvidence::note)};
  }
};

// The source kinds of a record; an empty kind means the research source.
inline constexpr std::string_view kResearchSourceKind = "luxriot";
inline constexpr std::string_view kManufacturerSourceKind = "manufacturer";

// CameraReference is one model of the catalog, with what its source claims.
// A null claim means the source says nothing, which is not the same as "no".
struct CameraReference {
  std::string id;
  std::string brand;
  std::string model;
  std::string reportedDeviceType;
  std::optional<std::string> reportedCodecs;
  std::optional<std::string> reportedProtocols;
  std::optional<bool> reportedOnvif;
  std::optional<std::string> sourceFirmware;
  std::string sourceUrl;
  std::string checkedAt;
  bool testedInLumaKor = false;
  std::string lifecycle;
  std::string sourceKind;  // "", "luxriot" (the research source) or "manufacturer"
  // Boxed: most models have none, and a record of evidence is large.
  OptionalBox<ManufacturerEvidence> manufacturerEvidence;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("id", &CameraReference::id),
                      json::field("brand", &CameraReference::brand),
                      json::field("model", &CameraReference::model),
                      json::field("reportedDeviceType", &CameraReference::reportedDeviceType),
                      json::field("reportedCodecs", &CameraReference::reportedCodecs),
                      json::field("reportedProtocols", &CameraReference::reportedProtocols),
                      json::field("reportedOnvif", &CameraReference::reportedOnvif),
                      json::field("sourceFirmware", &CameraReference::sourceFirmware),
                      json::field("sourceUrl", &CameraReference::sourceUrl),
                      json::field("checkedAt", &CameraReference::checkedAt),
                      json::field("testedInLumaKor", &CameraReference::testedInLumaKor),
                      json::field("lifecycle", &CameraReference::lifecycle),
                      json::omitEmpty("sourceKind", &CameraReference::sourceKind),
                      json::omitEmpty("manufacturerEvidence", &CameraReference::manufacturerEvidence)};
  }
};

struct CatalogFacets;
class CatalogIndex;

// CameraCatalog is the whole catalog file. After loading, its models are
// sorted by brand, model and id, and nothing in it changes.
struct CameraCatalog {
  std::int64_t schemaVersion = 0;
  std::string retrievedAt;
  CatalogSource source;
  List<CameraReference> models;
  std::optional<CatalogDistribution> distribution;

  // facets are what every query reports of the whole catalog, whatever its
  // filter; the loader counts them once. They are not part of the file.
  std::shared_ptr<const CatalogFacets> facets;

  // index answers filters without reading every model; the loader builds
  // it with the facets. It is not part of the file.
  std::shared_ptr<const CatalogIndex> index;

  // intentionallyOmitted is true for a catalog shipped without models
  // because redistributing the research catalog is not cleared.
  [[nodiscard]] bool intentionallyOmitted() const;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("schemaVersion", &CameraCatalog::schemaVersion),
                      json::field("retrievedAt", &CameraCatalog::retrievedAt),
                      json::field("source", &CameraCatalog::source), json::field("models", &CameraCatalog::models),
                      json::omitEmpty("distribution", &CameraCatalog::distribution)};
  }
};

// loadCameraCatalog reads, checks and sorts the catalog file at `path`. It
// returns the whole catalog or the first reason it was refused, never part
// of one.
Result<std::shared_ptr<const CameraCatalog>> loadCameraCatalog(const std::string& path);

// readCameraCatalog is loadCameraCatalog for a catalog text already in
// memory, with the same rules and outcomes.
Result<std::shared_ptr<const CameraCatalog>> readCameraCatalog(std::string_view text);

// validManufacturerURL is true for an https address of a product page on one
// of the allowlisted manufacturer sites, without user, query or fragment.
bool validManufacturerURL(std::string_view value);

// validResearchSourceURL is true for an https address of a model page in the
// research source's device database, without port, user, query or fragment.
bool validResearchSourceURL(std::string_view value);

}  // namespace lumakor
