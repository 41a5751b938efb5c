#include "catalog/catalog_query.h"

#include <algorithm>
#include <charconv>

#include "model/limits.h"
#include "text/text.h"

namespace lumakor {

namespace {

constexpr std::string_view kTooLong = "filter is too long";
constexpr std::string_view kBadOnvif = "invalid ONVIF filter";
constexpr std::string_view kBadPagination = "invalid pagination";

// readInteger reads a decimal integer with an optional sign and nothing else.
bool readInteger(std::string_view text, std::int64_t& value) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// readPageNumber replaces `value` with the parameter's value when the
// parameter is present at all, even empty; false when that is not an integer
// within `range`.
bool readPageNumber(const std::optional<std::string>& given, limits::Range<std::int64_t> range, std::int64_t& value) {
  if (!given) return true;
  std::int64_t number = 0;
  if (!readInteger(*given, number) || !limits::within(number, range)) return false;
  value = number;
  return true;
}

bool isAsciiVisible(char c) { return c > ' ' && c < 0x7F; }

}  // namespace

std::string_view trimmedCodec(std::string_view part) {
  // Codec names are nearly always plain ASCII; skip the Unicode trim for them.
  if (!part.empty() && isAsciiVisible(part.front()) && isAsciiVisible(part.back())) return part;
  return text::trimSpace(part);
}

Result<catalogFilter> readCatalogFilter(const CatalogParams& params) {
  catalogFilter filter;
  filter.q = text::toLower(text::trimSpace(params.q));
  filter.brand = params.brand;
  filter.deviceType = params.deviceType;
  filter.onvif = params.onvif;
  filter.codec = params.codec;

  if (filter.q.size() > limits::kCatalogQueryBytes || filter.brand.size() > limits::kCatalogBrandBytes ||
      filter.deviceType.size() > limits::kCatalogDeviceTypeBytes || filter.codec.size() > limits::kCatalogCodecBytes) {
    return Error::invalidInput(std::string(kTooLong));
  }
  if (!filter.onvif.empty() && filter.onvif != "yes" && filter.onvif != "no" && filter.onvif != "unknown") {
    return Error::invalidInput(std::string(kBadOnvif));
  }
  if (!readPageNumber(params.offset, limits::kCatalogOffset, filter.offset) ||
      !readPageNumber(params.limit, limits::kCatalogLimit, filter.limit)) {
    return Error::invalidInput(std::string(kBadPagination));
  }
  return filter;
}

std::string catalogSearchKey(const CameraReference& model) {
  std::string key;
  text::appendLower(key, model.brand);
  key += ' ';
  text::appendLower(key, model.model);
  return key;
}

bool catalogFilter::matches(const CameraReference& model) const {
  if (!brand.empty() && brand != model.brand) return false;
  if (!deviceType.empty() && deviceType != model.reportedDeviceType) return false;
  if (!q.empty() && catalogSearchKey(model).find(q) == std::string::npos) return false;
  if (onvif == "yes" && model.reportedOnvif != true) return false;
  if (onvif == "no" && model.reportedOnvif != false) return false;
  if (onvif == "unknown" && model.reportedOnvif.has_value()) return false;
  if (!codec.empty()) {
    if (!model.reportedCodecs) return false;
    bool listed = false;
    forEachCodec(*model.reportedCodecs,
                 [&](std::string_view part) { listed = listed || text::equalFold(part, codec); });
    if (!listed) return false;
  }
  return true;
}

CatalogFacets countCatalogFacets(const List<CameraReference>& models) {
  FacetCounter brands;
  FacetCounter deviceTypes;
  // Catalogs repeat a few codec lists over and over: each distinct list is
  // counted whole first and split once afterwards.
  FacetCounter codecLists;
  CatalogFacets facets;
  for (const auto& model : models) {
    brands.add(model.brand);
    deviceTypes.add(model.reportedDeviceType);
    if (model.reportedCodecs) codecLists.add(*model.reportedCodecs);
    if (model.manufacturerEvidence) ++facets.manufacturerEvidenceModels;
  }
  FacetCounter codecs;
  for (const auto& [list, count] : codecLists.counts()) {
    forEachCodec(list, [&codecs, count = count](std::string_view codec) { codecs.add(codec, count); });
  }
  facets.brands = catalogFacets(brands.counts());
  facets.codecs = catalogFacets(codecs.counts());
  facets.deviceTypes = catalogFacets(deviceTypes.counts());
  return facets;
}

std::vector<FacetEntry> catalogFacets(const FacetCounts& counts) {
  struct Keyed {
    std::string lowered;
    std::string_view name;
    std::int64_t count;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(counts.size());
  for (const auto& [name, count] : counts) keyed.push_back({text::toLower(name), name, count});
  // Names equal once lowered are ordered by their exact text, so the list
  // comes out the same on every request.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (int c = a.lowered.compare(b.lowered)) return c < 0;
    return a.name < b.name;
  });
  std::vector<FacetEntry> facets;
  facets.reserve(keyed.size());
  for (const auto& entry : keyed) facets.push_back({entry.count, std::string(entry.name)});
  return facets;
}

}  // namespace lumakor
