#pragma once

// Browsing the reference catalog: the filter that a query string asks for,
// the test of one model against it, and the facet lists of the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.h"
#include "json/fields.h"
#include "model/limits.h"
#include "support/error.h"

namespace lumakor {

// catalogSearchKey is what a free-text query searches in a model: its brand,
// one space and its model, lowered.
std::string catalogSearchKey(const CameraReference& model);

// catalogFilter is what one catalog request asks for. Empty text fields do
// not filter; offset and limit choose the page of the query route only.
struct catalogFilter {
  std::string q;  // trimmed and lowered
  std::string brand;
  std::string deviceType;
  std::string onvif;  // "", "yes", "no" or "unknown"
  std::string codec;
  std::int64_t offset = 0;
  std::int64_t limit = limits::kCatalogDefaultLimit;

  // matches is true when `model` passes every non-empty condition: the
  // rule that the catalog's index answers by lookup, one model at a time.
  [[nodiscard]] bool matches(const CameraReference& model) const;
};

// CatalogParams are the filter's query parameters as the request gave them,
// the first value of each. offset and limit are nullopt when absent and
// present (even empty) otherwise.
struct CatalogParams {
  std::string q;
  std::string brand;
  std::string deviceType;
  std::string onvif;
  std::string codec;
  std::optional<std::string> offset;
  std::optional<std::string> limit;
};

// readCatalogFilter checks the parameters and builds the filter; the error's
// message says which rule failed.
Result<catalogFilter> readCatalogFilter(const CatalogParams& params);

// FacetEntry is one name of a facet list with the number of models under it.
struct FacetEntry {
  std::int64_t count = 0;
  std::string name;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("count", &FacetEntry::count), json::field("name", &FacetEntry::name)};
  }
};
static_assert(json::keysAscending<FacetEntry>());

// FacetCounts counts models by a name; the names point into the catalog.
using FacetCounts = std::unordered_map<std::string_view, std::int64_t>;

// FacetCounter counts names into FacetCounts. Names come in runs (the
// catalog is sorted by brand, and models of a brand share device types and
// codecs), so a run costs one hash lookup instead of one per model.
class FacetCounter {
 public:
  void add(std::string_view name, std::int64_t times = 1) {
    if (last_ == nullptr || name != lastName_) {
      last_ = &counts_[name];  // stays valid: the map's nodes never move
      lastName_ = name;
    }
    *last_ += times;
  }
  [[nodiscard]] const FacetCounts& counts() const { return counts_; }

 private:
  FacetCounts counts_;
  std::string_view lastName_;
  std::int64_t* last_ = nullptr;
};

// CatalogFacets is what the query route reports of all models of the
// catalog, whatever the filter: the facet lists and the number of models
// with manufacturer evidence.
struct CatalogFacets {
  std::vector<FacetEntry> brands;
  std::vector<FacetEntry> codecs;
  std::vector<FacetEntry> deviceTypes;
  std::int64_t manufacturerEvidenceModels = 0;
};

// countCatalogFacets counts the facets of `models`.
CatalogFacets countCatalogFacets(const List<CameraReference>& models);

// catalogFacets lists the counted names sorted by their lowered text,
// bytewise; names equal once lowered stay apart.
std::vector<FacetEntry> catalogFacets(const FacetCounts& counts);

// trimmedCodec returns one part of a codec list without surrounding white space.
std::string_view trimmedCodec(std::string_view part);

// forEachCodec calls `visit` with every non-empty, trimmed part of a
// comma-separated codec list, in order and repeats included.
template <class Visit>
void forEachCodec(std::string_view codecs, Visit visit) {
  while (true) {
    std::size_t comma = codecs.find(',');
    std::string_view part = trimmedCodec(codecs.substr(0, comma));
    if (!part.empty()) visit(part);
    if (comma == std::string_view::npos) return;
    codecs.remove_prefix(comma + 1);
  }
}

}  // namespace lumakor
