// Loading the reference catalog: read the file a block at a time and bind
// each block as it arrives, check the records for provenance, sort them. Any
// failure returns an error and drops everything read so far.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cerrno>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/quote.h"
#include "json/reader.h"
#include "text/text.h"

namespace lumakor {

namespace {

// The catalog file is prepared elsewhere; a file larger than this is refused
// before a byte is parsed, so a wrong path cannot exhaust memory.
constexpr std::int64_t kMaxCatalogBytes = 64 * 1024 * 1024;
constexpr std::string_view kTooLarge = "reference catalog exceeds 64 MiB";
constexpr std::string_view kTrailingData = "invalid trailing catalog data";
constexpr std::string_view kBadSchema = "invalid catalog schema";
constexpr std::string_view kBadOmittedMarker = "invalid omitted catalog provenance or counts";
constexpr std::string_view kEmptyCatalog = "invalid or unexpectedly empty catalog";
constexpr std::string_view kBadRecord = "invalid reference record ";
constexpr std::string_view kBadSourceKind = "invalid source kind for ";
constexpr std::string_view kBadSourceURL = "invalid reference source URL for ";
constexpr std::string_view kBadEvidence = "invalid manufacturer evidence for ";

constexpr std::int64_t kSchemaVersion = 1;

// The marker of a catalog shipped without the research catalog.
constexpr std::string_view kOmittedKind = "omitted";
constexpr std::string_view kOmittedReason = "research-catalog-redistribution-unverified";
constexpr std::string_view kOmittedSourceName = "lumaKor empty catalog";

// Nothing in the catalog claims an age or an end of life of its own.
constexpr std::string_view kUnknownLifecycle = "unknown";
constexpr std::array<std::string_view, 4> kEvidenceLifecycles{"unknown", "discontinued", "hardware-support-ended",
                                                              "os-support-ended"};
constexpr std::size_t kMaxEvidenceNoteBytes = 2000;

// platformError describes the failed system call as "<operation> <path>: <reason>".
Error platformError(std::string_view operation, const std::string& path) {
  return Error::other(std::string(operation) + " " + path + ": " + std::system_category().message(errno));
}

// FileDescriptor closes the catalog file on every path out of the loader.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// The file is read and bound a block at a time, so that its text is never
// in memory whole: a block this size stays in the processor's cache.
constexpr std::size_t kReadBlockBytes = 256 * 1024;

// Catalog files hold between 450 (compact) and 750 (indented) bytes per
// model; the model list is given room for the file's size over this at once.
constexpr std::size_t kFileBytesPerModel = 512;

// readCatalogFile binds the file into `catalog`, refusing one over the size
// limit before reading it. At most one byte more than the limit is read, in
// case the file grew after its size was taken. The whole file is read even
// after the value failed or ended, so that the outcome is that of the whole
// text: a read error first, then the reader's error, then trailing data.
Status readCatalogFile(const std::string& path, CameraCatalog& catalog) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return platformError("open", path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return platformError("stat", path);
  if (info.st_size > kMaxCatalogBytes) return Error::other(std::string(kTooLarge));

  json::ReadOptions options{json::UnknownMembers::ignore};
  options.largeList = &catalog.models;
  options.largeListElements = static_cast<std::size_t>(info.st_size) / kFileBytesPerModel;
  json::ValueReader reader(catalog, options);
  auto block = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  const std::size_t cap = static_cast<std::size_t>(kMaxCatalogBytes) + 1;
  std::size_t used = 0;
  bool trailingData = false;
  while (used < cap) {
    ssize_t n = ::read(file.get(), block.get(), std::min(kReadBlockBytes, cap - used));
    if (n < 0) {
      if (errno == EINTR) continue;
      return platformError("read", path);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    std::string_view piece(block.get(), static_cast<std::size_t>(n));
    std::size_t taken = reader.write(piece);
    if (!trailingData && !json::onlyWhitespace(piece.substr(taken))) trailingData = true;
  }
  json::ReadResult read = reader.finish();
  if (!read.ok()) return Error::other(read.message);
  if (trailingData) return Error::invalidInput(std::string(kTrailingData));
  return {};
}

// checkOmittedMarker accepts only the exact marker of a catalog shipped
// empty on purpose: nothing in it may pretend to describe a source.
Status checkOmittedMarker(const CameraCatalog& catalog) {
  const CatalogSource& source = catalog.source;
  bool exact = catalog.distribution->reason == kOmittedReason && !catalog.models.isNull() && catalog.models.empty() &&
               catalog.retrievedAt.empty() && source.name == kOmittedSourceName && source.url.empty() &&
               source.totalBrands == 0 && source.completedBrands == 0 && source.totalModels == 0 &&
               !source.fullSourceCoverage && source.failedBrands.empty();
  if (!exact) return Error::invalidInput(std::string(kBadOmittedMarker));
  return {};
}

// IdSet holds the ids of the models checked so far. An open-addressing set:
// a catalog holds up to a hundred thousand and more ids.
using IdSet = boost::unordered_flat_set<std::string_view>;

Error recordError(std::string_view message, const CameraReference& model) {
  return Error::invalidInput(std::string(message) + quoteText(model.id));
}

bool validEvidence(const ManufacturerEvidence& evidence, const CameraReference& model) {
  return validManufacturerURL(evidence.sourceUrl) && !evidence.brand.empty() && evidence.model == model.model &&
         !evidence.checkedAt.empty() && evidence.note.size() <= kMaxEvidenceNoteBytes &&
         std::find(kEvidenceLifecycles.begin(), kEvidenceLifecycles.end(), evidence.lifecycle) !=
             kEvidenceLifecycles.end();
}

// checkModel applies the record rules in their fixed order; the first one
// that fails names the record.
Status checkModel(const CameraReference& model, const IdSet& seenIds) {
  if (model.id.empty() || seenIds.contains(model.id) || model.brand.empty() || model.model.empty() ||
      model.testedInLumaKor || model.lifecycle != kUnknownLifecycle) {
    return recordError(kBadRecord, model);
  }
  const bool fromManufacturer = model.sourceKind == kManufacturerSourceKind;
  if (!fromManufacturer && !model.sourceKind.empty() && model.sourceKind != kResearchSourceKind) {
    return recordError(kBadSourceKind, model);
  }
  const auto& evidence = model.manufacturerEvidence;
  bool sourceValid = fromManufacturer ? validManufacturerURL(model.sourceUrl) && evidence &&
                                            evidence->sourceUrl == model.sourceUrl && evidence->brand == model.brand &&
                                            evidence->model == model.model
                                      : validResearchSourceURL(model.sourceUrl);
  if (!sourceValid) return recordError(kBadSourceURL, model);
  if (evidence && !validEvidence(*evidence, model)) return recordError(kBadEvidence, model);
  return {};
}

// sortModels orders the models by lowered brand, lowered model and id, and
// gives each its search key on the way. Brands or models that differ only in
// letter case are then told apart by their exact text before the id, so the
// order is total (std::sort needs one) and the same on every start.
void sortModels(List<CameraReference>& models) {
  struct SortKey {
    std::string searchKey;  // lowered brand, a space, lowered model
    std::size_t brandLength = 0;
    std::size_t index = 0;

    [[nodiscard]] std::string_view brand() const { return std::string_view(searchKey).substr(0, brandLength); }
    [[nodiscard]] std::string_view model() const { return std::string_view(searchKey).substr(brandLength + 1); }
  };
  // The loader holds the only reference to the list, so this does not copy it.
  std::span<CameraReference> items(models.begin(), models.size());
  std::vector<SortKey> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SortKey key{text::toLower(items[i].brand), 0, i};
    key.brandLength = key.searchKey.size();
    key.searchKey += ' ';
    key.searchKey += text::toLower(items[i].model);
    keys.push_back(std::move(key));
  }
  std::sort(keys.begin(), keys.end(), [&items](const SortKey& a, const SortKey& b) {
    if (int c = a.brand().compare(b.brand())) return c < 0;
    if (int c = a.model().compare(b.model())) return c < 0;
    const CameraReference& x = items[a.index];
    const CameraReference& y = items[b.index];
    if (int c = x.brand.compare(y.brand)) return c < 0;
    if (int c = x.model.compare(y.model)) return c < 0;
    return x.id < y.id;
  });

  // Move each model to its place by following the cycles of the order, in
  // place: a second vector of the whole catalog would double its memory.
  std::vector<bool> placed(items.size());
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (placed[start]) continue;
    CameraReference held = std::move(items[start]);
    for (std::size_t at = start;;) {
      placed[at] = true;
      SortKey& key = keys[at];
      if (key.index == start) {
        items[at] = std::move(held);
      } else {
        items[at] = std::move(items[key.index]);
      }
      items[at].searchKey = std::move(key.searchKey);
      if (key.index == start) break;
      at = key.index;
    }
  }
}

}  // namespace

bool CameraCatalog::intentionallyOmitted() const { return distribution && distribution->kind == kOmittedKind; }

Result<std::shared_ptr<const CameraCatalog>> loadCameraCatalog(const std::string& path) {
  auto catalog = std::make_shared<CameraCatalog>();
  if (auto read = readCatalogFile(path, *catalog); !read.ok()) return read.error();
  if (catalog->schemaVersion != kSchemaVersion) return Error::invalidInput(std::string(kBadSchema));

  if (catalog->intentionallyOmitted()) {
    if (auto marker = checkOmittedMarker(*catalog); !marker.ok()) return marker.error();
    catalog->facets = std::make_shared<const CatalogFacets>(countCatalogFacets(catalog->models));
    return std::shared_ptr<const CameraCatalog>(std::move(catalog));
  }
  if (catalog->distribution || catalog->models.empty()) return Error::invalidInput(std::string(kEmptyCatalog));

  const auto& models = std::as_const(catalog->models).items();
  IdSet seenIds;
  seenIds.reserve(models.size());
  for (const auto& model : models) {
    if (auto checked = checkModel(model, seenIds); !checked.ok()) return checked.error();
    seenIds.insert(model.id);
  }
  sortModels(catalog->models);
  catalog->facets = std::make_shared<const CatalogFacets>(countCatalogFacets(catalog->models));
  return std::shared_ptr<const CameraCatalog>(std::move(catalog));
}

}  // namespace lumakor
