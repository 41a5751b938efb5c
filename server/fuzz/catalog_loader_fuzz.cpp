// The catalog loader on arbitrary text, by the entry point for a text in
// memory that shares every step with the file loader but the reading. A
// refusal must say why in one line of the log; an accepted catalog must hold
// only records that meet the provenance rules, once each, in the catalog's
// order, and its index must answer filters as the model-by-model test does.

#include <algorithm>
#include <set>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_index.h"
#include "catalog/catalog_query.h"
#include "fuzz_check.h"
#include "text/text.h"

using namespace lumakor;

namespace {

// inOrder is true unless `b` must come before `a`.
bool inOrder(const CameraReference& a, const CameraReference& b) {
  if (a.brand != b.brand) return text::toLower(a.brand) <= text::toLower(b.brand);
  if (a.model != b.model) return text::toLower(a.model) <= text::toLower(b.model);
  return a.id < b.id;
}

void checkModel(const CameraReference& model, std::string_view searchKey) {
  fuzz::check(!model.id.empty() && !model.brand.empty() && !model.model.empty(), "accepted a record without names");
  fuzz::check(!model.testedInLumaKor && model.lifecycle == "unknown", "accepted a record claiming tests or an age");
  fuzz::check(searchKey == text::toLower(model.brand) + " " + text::toLower(model.model), "wrong search key");
  const auto& evidence = model.manufacturerEvidence;
  if (model.sourceKind == kManufacturerSourceKind) {
    fuzz::check(validManufacturerURL(model.sourceUrl), "accepted a manufacturer record off the allowlist");
    fuzz::check(evidence && evidence->sourceUrl == model.sourceUrl && evidence->brand == model.brand,
                "accepted a manufacturer record without its own evidence");
  } else {
    fuzz::check(model.sourceKind.empty() || model.sourceKind == kResearchSourceKind, "accepted another source kind");
    fuzz::check(validResearchSourceURL(model.sourceUrl), "accepted a research record off the device database");
  }
  if (evidence) {
    fuzz::check(validManufacturerURL(evidence->sourceUrl) && !evidence->brand.empty() &&
                    evidence->model == model.model && !evidence->checkedAt.empty() && evidence->note.size() <= 2000,
                "accepted evidence that breaks its rules");
  }
}

// checkIndex compares the index with catalogFilter::matches on filters made
// from the first models' own values: their brand, device type, ONVIF claim,
// a codec in upper case and a piece of their search key, alone and together.
void checkIndex(const CameraCatalog& catalog) {
  const auto& models = catalog.models.items();
  std::vector<catalogFilter> filters{catalogFilter{}};
  for (std::size_t i = 0; i < std::min<std::size_t>(models.size(), 3); ++i) {
    const CameraReference& model = models[i];
    catalogFilter all;
    all.brand = model.brand;
    all.deviceType = model.reportedDeviceType;
    all.onvif = !model.reportedOnvif ? "unknown" : *model.reportedOnvif ? "yes" : "no";
    if (model.reportedCodecs) {
      forEachCodec(*model.reportedCodecs, [&](std::string_view part) { all.codec = text::toUpper(part); });
    }
    const std::string key = catalogSearchKey(model);
    all.q = key.substr(key.size() / 3, 3);
    filters.push_back(all);
    for (auto field : {&catalogFilter::brand, &catalogFilter::deviceType, &catalogFilter::onvif, &catalogFilter::codec,
                       &catalogFilter::q}) {
      catalogFilter one;
      one.*field = all.*field;
      filters.push_back(one);
    }
  }
  for (const auto& filter : filters) {
    std::vector<std::uint32_t> expected;
    for (std::uint32_t p = 0; p < models.size(); ++p) {
      if (filter.matches(models[p])) expected.push_back(p);
    }
    std::vector<std::uint32_t> found;
    catalog.index->forEachMatch(filter, [&](std::uint32_t p) {
      found.push_back(p);
      return true;
    });
    fuzz::check(found == expected, "the index answers a filter otherwise than the models do");
    const CatalogPage page = catalog.index->page(filter);
    fuzz::check(page.matches == static_cast<std::int64_t>(expected.size()), "the index counts otherwise");
  }
}

}  // namespace

LUMAKOR_FUZZ_TARGET(catalog_loader) {
  auto loaded = readCameraCatalog(input);
  if (!loaded.ok()) {
    // The reason goes to the log as one line, whatever the file holds.
    const std::string& message = loaded.error().message();
    fuzz::check(!message.empty(), "refused without a message");
    bool oneLine =
        std::none_of(message.begin(), message.end(), [](char c) { return c >= 0 && (c < ' ' || c == 0x7F); });
    fuzz::check(oneLine, "the refusal holds control characters");
    return;
  }
  const CameraCatalog& catalog = *loaded.value();
  fuzz::check(catalog.schemaVersion == 1, "accepted another schema");
  fuzz::check(catalog.facets != nullptr, "no facets counted");
  const auto& models = catalog.models.items();
  if (catalog.intentionallyOmitted()) {
    fuzz::check(!catalog.models.isNull() && models.empty(), "an omitted catalog holds models");
    return;
  }
  fuzz::check(!catalog.distribution && !models.empty(), "accepted an empty or redistributed catalog");
  fuzz::check(catalog.index != nullptr, "no index built");
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < models.size(); ++i) {
    checkModel(models[i], catalog.index->searchKey(static_cast<std::uint32_t>(i)));
    fuzz::check(ids.insert(models[i].id).second, "accepted a repeated id");
    if (i > 0) fuzz::check(inOrder(models[i - 1], models[i]), "models out of order");
  }
  checkIndex(catalog);
}
