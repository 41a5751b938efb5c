// The catalog loader on arbitrary text, by the entry point for a text in
// memory that shares every step with the file loader but the reading. A
// refusal must say why in one line of the log; an accepted catalog must hold
// only records that meet the provenance rules, once each, in the catalog's order.

#include <algorithm>
#include <set>

#include "catalog/catalog.h"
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

void checkModel(const CameraReference& model) {
  fuzz::check(!model.id.empty() && !model.brand.empty() && !model.model.empty(), "accepted a record without names");
  fuzz::check(!model.testedInLumaKor && model.lifecycle == "unknown", "accepted a record claiming tests or an age");
  fuzz::check(model.searchKey == text::toLower(model.brand) + " " + text::toLower(model.model), "wrong search key");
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
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < models.size(); ++i) {
    checkModel(models[i]);
    fuzz::check(ids.insert(models[i].id).second, "accepted a repeated id");
    if (i > 0) fuzz::check(inOrder(models[i - 1], models[i]), "models out of order");
  }
}
