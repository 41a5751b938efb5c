// Loading the reference catalog: read the file a block at a time and bind
// each block as it arrives, checking every record for provenance as soon as
// it is read, then sort them. Any failure returns an error and drops
// everything read so far.
//
// Memory: the text is never whole in memory (one block of it, and a string
// that spans blocks), and the model list never holds more than the records
// accepted so far plus the one being read, so a file of records that fail
// costs no more than the records before the first failing one. The peak is
// the loaded catalog, its sort keys and the facets, whatever the file holds.

#include <algorithm>
#include <array>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_index.h"
#include "catalog/catalog_query.h"
#include "catalog/quote.h"
#include "json/reader.h"
#include "support/input_file.h"
#include "text/text.h"

namespace lumakor {

namespace {

// The catalog file is prepared elsewhere; a file larger than this is refused
// before a byte is parsed, so a wrong path cannot exhaust memory.
constexpr std::uint64_t kMaxCatalogBytes = 64 * 1024 * 1024;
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

Error recordError(std::string_view message, const CameraReference& model) {
  return Error::invalidInput(std::string(message) + quoteText(model.id));
}

// validEvidence checks the evidence of `model`; `addressChecked` says that its
// address already passed validManufacturerURL, parsing being the costly part.
bool validEvidence(const ManufacturerEvidence& evidence, const CameraReference& model, bool addressChecked) {
  return (addressChecked || validManufacturerURL(evidence.sourceUrl)) && !evidence.brand.empty() &&
         evidence.model == model.model && !evidence.checkedAt.empty() &&
         evidence.note.size() <= kMaxEvidenceNoteBytes &&
         std::find(kEvidenceLifecycles.begin(), kEvidenceLifecycles.end(), evidence.lifecycle) !=
             kEvidenceLifecycles.end();
}

// checkModel applies the record rules in their fixed order; the first one
// that fails names the record. `seenBefore` says whether an earlier record
// has the same id.
Status checkModel(const CameraReference& model, bool seenBefore) {
  if (model.id.empty() || seenBefore || model.brand.empty() || model.model.empty() || model.testedInLumaKor ||
      model.lifecycle != kUnknownLifecycle) {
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
  // A manufacturer record got here with its evidence on its own checked address.
  if (evidence && !validEvidence(*evidence, model, fromManufacturer)) return recordError(kBadEvidence, model);
  return {};
}

// RecordCheck applies the record rules to each model as the reader finishes
// it, in the order of the file, so that the first failing record ends the
// model list and the rest of the list is never kept.
class RecordCheck final : public json::ElementCheck {
 public:
  explicit RecordCheck(const List<CameraReference>& models)
      : ids_(0, IdHash{&models}, IdEqual{&models}), models_(models) {}

  // expect sets aside room for `models` ids at once.
  void expect(std::size_t models) { ids_.reserve(models); }

  void restart() override {
    ids_.clear();
    failure_.reset();
  }

  bool accept(const void* element) override {
    const auto& model = *static_cast<const CameraReference*>(element);
    if (Status checked = checkModel(model, ids_.contains(std::string_view(model.id))); !checked.ok()) {
      failure_ = checked.error();
      return false;
    }
    // The model is the list's last.
    ids_.insert(static_cast<std::uint32_t>(models_.size() - 1));
    return true;
  }

  // failure is the first failing record of the model list, if one failed.
  [[nodiscard]] const std::optional<Error>& failure() const { return failure_; }

 private:
  // The ids seen so far, kept as positions in the model list rather than as
  // views of the ids: a growing list moves its models, and a short id moves
  // with its model. An open-addressing set: a catalog holds a hundred
  // thousand ids and more.
  struct IdHash {
    using is_transparent = void;
    const List<CameraReference>* models;
    std::size_t operator()(std::string_view id) const { return boost::hash<std::string_view>{}(id); }
    std::size_t operator()(std::uint32_t at) const { return (*this)(std::string_view((*models)[at].id)); }
  };
  struct IdEqual {
    using is_transparent = void;
    const List<CameraReference>* models;
    [[nodiscard]] std::string_view id(std::uint32_t at) const { return (*models)[at].id; }
    bool operator()(std::uint32_t a, std::uint32_t b) const { return id(a) == id(b); }
    bool operator()(std::string_view a, std::uint32_t b) const { return a == id(b); }
    bool operator()(std::uint32_t a, std::string_view b) const { return id(a) == b; }
  };

  boost::unordered_flat_set<std::uint32_t, IdHash, IdEqual> ids_;
  const List<CameraReference>& models_;
  std::optional<Error> failure_;
};

// The file is read and bound a block at a time, so that its text is never
// in memory whole: a block this size stays in the processor's cache.
constexpr std::size_t kReadBlockBytes = 256 * 1024;

// The smallest record a catalog can accept (an id, brand, model, lifecycle
// and a source address, keys and quotes included) takes more bytes than this:
// no estimate of the model count goes above the file's size over it.
constexpr std::size_t kMinModelBytes = 64;

// expectedModels estimates how many models a catalog text of `totalBytes`
// holds from `sample`, its beginning, by the model ids in the sample. The
// model list is given room for that many at once. An estimate a little high
// costs only address space, since room the list never fills is never
// touched; one too low makes the list move every model it holds to storage
// twice the size, and the peak memory of the load is then both at once.
// Files differ in their record density (compact or indented, short or full
// records), so none is assumed.
std::size_t expectedModels(std::string_view sample, std::size_t totalBytes) {
  static constexpr std::string_view kIdKey = "\"id\"";
  sample = sample.substr(0, kReadBlockBytes);  // a text given whole is sampled as a file is
  std::size_t ids = 0;
  for (std::size_t at = sample.find(kIdKey); at != std::string_view::npos; at = sample.find(kIdKey, at + 1)) {
    const std::size_t next = sample.find_first_not_of(" \t\r\n", at + kIdKey.size());
    if (next != std::string_view::npos && sample[next] == ':') ++ids;
  }
  std::size_t estimate = ids;
  if (!sample.empty() && sample.size() < totalBytes) {
    // A sixteenth more, for records a little shorter further on.
    const double scale = static_cast<double>(totalBytes) / static_cast<double>(sample.size());
    estimate = static_cast<std::size_t>(static_cast<double>(ids) * scale * (1.0 + 1.0 / 16));
  }
  return std::min(estimate + 16, totalBytes / kMinModelBytes + 16);
}

// CatalogText binds the catalog's text into `catalog` as it arrives in
// pieces. The whole text is given even after the value failed or ended, so
// that the outcome is that of the whole text: the reader's error first, then
// trailing data.
class CatalogText {
 public:
  // `expectedBytes` is the size of the whole text, from which, with the
  // first piece, the model list is given its room at once.
  CatalogText(CameraCatalog& catalog, std::size_t expectedBytes)
      : catalog_(catalog), expectedBytes_(expectedBytes), check_(catalog.models) {}

  void write(std::string_view piece) {
    if (!reader_) start(piece);
    std::size_t taken = reader_->write(piece);
    if (!trailingData_ && !json::onlyWhitespace(piece.substr(taken))) trailingData_ = true;
  }

  Status finish() {
    if (!reader_) start({});
    json::ReadResult read = reader_->finish();
    if (!read.ok()) return Error::other(read.message);
    if (trailingData_) return Error::invalidInput(std::string(kTrailingData));
    return {};
  }

  // recordFailure is the first failing record, which ended the model list.
  [[nodiscard]] const std::optional<Error>& recordFailure() const { return check_.failure(); }

 private:
  // start sets the reader up with room for the models that `sample`, the
  // text's first piece, promises.
  void start(std::string_view sample) {
    const std::size_t models = expectedModels(sample, expectedBytes_);
    check_.expect(models);
    json::ReadOptions options{json::UnknownMembers::ignore};
    options.largeList = &catalog_.models;
    options.largeListElements = models;
    options.largeListCheck = &check_;
    reader_.emplace(catalog_, options);
  }

  CameraCatalog& catalog_;
  std::size_t expectedBytes_;
  RecordCheck check_;
  std::optional<json::ValueReader> reader_;
  bool trailingData_ = false;
};

// readCatalogFile binds the file into `catalog`, refusing anything but a
// regular file, and one over the size limit, before reading it, and sets
// `recordFailure` to the first failing record. At most one byte more than
// the limit is read, in case the file grew after its size was taken; a read
// error comes before anything the text itself is refused for.
Status readCatalogFile(const std::string& path, CameraCatalog& catalog, std::optional<Error>& recordFailure) {
  Result<InputFile> opened = InputFile::open(path);
  if (!opened.ok()) return opened.error();
  InputFile& file = opened.value();
  if (file.size() > kMaxCatalogBytes) return Error::other(std::string(kTooLarge));

  CatalogText text(catalog, static_cast<std::size_t>(file.size()));
  auto block = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  const std::size_t cap = static_cast<std::size_t>(kMaxCatalogBytes) + 1;
  std::size_t used = 0;
  while (used < cap) {
    Result<std::size_t> got = file.read(block.get(), std::min(kReadBlockBytes, cap - used));
    if (!got.ok()) return got.error();
    if (got.value() == 0) break;
    used += got.value();
    text.write(std::string_view(block.get(), got.value()));
  }
  recordFailure = text.recordFailure();
  return text.finish();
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

// BrandRanks orders the distinct brands of a catalog: by their lowered text,
// and then by their exact text, so that sorting compares two numbers instead
// of two brands. A catalog has few brands and many models.
class BrandRanks {
 public:
  struct Brand {
    std::string lowered;
    std::uint32_t loweredRank = 0;  // equal for brands equal once lowered
    std::uint32_t exactRank = 0;    // different for every brand
  };

  // add returns the number of `brand`, lowering it on its first appearance.
  std::uint32_t add(std::string_view brand) {
    auto [at, added] = numbers_.try_emplace(brand, static_cast<std::uint32_t>(brands_.size()));
    if (added) {
      brands_.push_back({text::toLower(brand)});
      exact_.push_back(brand);
    }
    return at->second;
  }

  // rank fills in the ranks once every brand was added.
  void rank() {
    std::vector<std::uint32_t> order(brands_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      if (int c = brands_[a].lowered.compare(brands_[b].lowered)) return c < 0;
      return exact_[a] < exact_[b];
    });
    for (std::uint32_t position = 0; position < order.size(); ++position) {
      Brand& brand = brands_[order[position]];
      brand.exactRank = position;
      brand.loweredRank = position;
      if (position > 0) {
        const Brand& previous = brands_[order[position - 1]];
        brand.loweredRank = previous.lowered == brand.lowered ? previous.loweredRank : previous.loweredRank + 1;
      }
    }
  }

  [[nodiscard]] const Brand& operator[](std::uint32_t number) const { return brands_[number]; }

 private:
  boost::unordered_flat_map<std::string_view, std::uint32_t> numbers_;
  std::vector<Brand> brands_;
  std::vector<std::string_view> exact_;
};

// bytePrefix packs the first eight bytes of `text`, padded with zeros, into a
// number that orders as the bytes do: where the numbers of two texts differ,
// the texts compare the same way.
std::uint64_t bytePrefix(std::string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = prefix << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  }
  return prefix;
}

// sortModels orders the models by lowered brand, lowered model and id, and
// returns their search keys in that order. Brands or models that differ only
// in letter case are then told apart by their exact text before the id, so
// the order is total (std::sort needs one) and the same on every start.
SearchKeys sortModels(List<CameraReference>& models) {
  // The loader holds the only reference to the list, so this does not copy it.
  std::span<CameraReference> items(models.begin(), models.size());
  BrandRanks brands;
  std::vector<std::uint32_t> brandOf(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) brandOf[i] = brands.add(items[i].brand);
  brands.rank();

  // Every model's search key in file order, laid end to end in one text
  // rather than one string each: the sort compares the lowered models in it,
  // and the index keeps the keys in sorted order.
  SearchKeys unsorted;
  std::size_t keyBytes = 0;
  for (const CameraReference& item : items) keyBytes += item.brand.size() + item.model.size() + 2;
  unsorted.text.reserve(keyBytes);
  unsorted.start.reserve(items.size() + 1);

  struct SortKey {
    std::uint32_t loweredBrand = 0;
    std::uint32_t exactBrand = 0;
    std::uint64_t modelPrefix = 0;  // of the lowered model
    std::uint32_t modelStart = 0;   // where the lowered model starts in the keys' text
    std::uint32_t index = 0;
  };
  std::vector<SortKey> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BrandRanks::Brand& brand = brands[brandOf[i]];
    unsorted.text += brand.lowered;
    unsorted.text += ' ';
    const auto modelStart = static_cast<std::uint32_t>(unsorted.text.size());
    text::appendLower(unsorted.text, items[i].model);
    keys.push_back({brand.loweredRank, brand.exactRank, bytePrefix(std::string_view(unsorted.text).substr(modelStart)),
                    modelStart, static_cast<std::uint32_t>(i)});
    unsorted.text += SearchKeys::kEnd;
    unsorted.start.push_back(static_cast<std::uint32_t>(unsorted.text.size()));
  }
  auto loweredModel = [&unsorted](const SortKey& key) {
    return std::string_view(unsorted.text).substr(key.modelStart, unsorted.start[key.index + 1] - 1 - key.modelStart);
  };
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.loweredBrand != b.loweredBrand) return a.loweredBrand < b.loweredBrand;
    if (a.modelPrefix != b.modelPrefix) return a.modelPrefix < b.modelPrefix;
    if (int c = loweredModel(a).compare(loweredModel(b))) return c < 0;
    if (a.exactBrand != b.exactBrand) return a.exactBrand < b.exactBrand;
    const CameraReference& x = items[a.index];
    const CameraReference& y = items[b.index];
    if (int c = x.model.compare(y.model)) return c < 0;
    return x.id < y.id;
  });

  SearchKeys sorted;
  sorted.text.reserve(unsorted.text.size());
  sorted.start.reserve(items.size() + 1);
  for (const SortKey& key : keys) {
    const std::uint32_t from = unsorted.start[key.index];
    sorted.text.append(unsorted.text, from, unsorted.start[key.index + 1] - from);
    sorted.start.push_back(static_cast<std::uint32_t>(sorted.text.size()));
  }
  unsorted = {};

  // Where each place takes its model from, compact enough to stay in the
  // cache while the models move.
  std::vector<std::uint32_t> source(keys.size());
  for (std::size_t at = 0; at < keys.size(); ++at) source[at] = keys[at].index;
  keys = {};

  // Move each model to its place by following the cycles of the order, in
  // place: a second vector of the whole catalog would double its memory.
  // A cycle visits the models in scattered order, so the model a few steps
  // ahead is fetched into the cache while the current one moves.
  constexpr int kFetchAhead = 8;
  constexpr std::size_t kCacheLineBytes = 64;
  auto fetch = [&items](std::size_t i) {
    const char* model = reinterpret_cast<const char*>(&items[i]);
    for (std::size_t offset = 0; offset < sizeof(CameraReference); offset += kCacheLineBytes) {
      __builtin_prefetch(model + offset);
    }
  };
  std::vector<bool> placed(items.size());
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (placed[start]) continue;
    CameraReference held = std::move(items[start]);
    std::size_t ahead = start;
    for (int step = 0; step < kFetchAhead && (ahead = source[ahead]) != start; ++step) fetch(ahead);
    for (std::size_t at = start;;) {
      placed[at] = true;
      if (ahead != start && (ahead = source[ahead]) != start) fetch(ahead);
      const std::size_t from = source[at];
      if (from == start) {
        items[at] = std::move(held);
        break;
      }
      items[at] = std::move(items[from]);
      at = from;
    }
  }
  return sorted;
}

// checkAndSort applies the catalog rules to a catalog just read, whose
// records were checked while it was read (`recordFailure` is the first that
// failed), sorts its models, counts its facets and builds its query index.
// The rules come in the same order as if the records were checked only now:
// the catalog's own rules first, then its first failing record.
Result<std::shared_ptr<const CameraCatalog>> checkAndSort(std::shared_ptr<CameraCatalog> catalog,
                                                          const std::optional<Error>& recordFailure) {
  if (catalog->schemaVersion != kSchemaVersion) return Error::invalidInput(std::string(kBadSchema));

  if (catalog->intentionallyOmitted()) {
    // A failing record ended a model list that the marker must not have.
    if (recordFailure) return Error::invalidInput(std::string(kBadOmittedMarker));
    if (auto marker = checkOmittedMarker(*catalog); !marker.ok()) return marker.error();
    indexCatalog(*catalog, {});
    return std::shared_ptr<const CameraCatalog>(std::move(catalog));
  }
  if (catalog->distribution || (catalog->models.empty() && !recordFailure)) {
    return Error::invalidInput(std::string(kEmptyCatalog));
  }
  if (recordFailure) return *recordFailure;
  SearchKeys keys = sortModels(catalog->models);
  indexCatalog(*catalog, std::move(keys));
  return std::shared_ptr<const CameraCatalog>(std::move(catalog));
}

}  // namespace

bool CameraCatalog::intentionallyOmitted() const { return distribution && distribution->kind == kOmittedKind; }

Result<std::shared_ptr<const CameraCatalog>> loadCameraCatalog(const std::string& path) {
  auto catalog = std::make_shared<CameraCatalog>();
  std::optional<Error> recordFailure;
  if (auto read = readCatalogFile(path, *catalog, recordFailure); !read.ok()) return read.error();
  return checkAndSort(std::move(catalog), recordFailure);
}

Result<std::shared_ptr<const CameraCatalog>> readCameraCatalog(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(kMaxCatalogBytes)) return Error::other(std::string(kTooLarge));
  auto catalog = std::make_shared<CameraCatalog>();
  CatalogText binding(*catalog, text.size());
  binding.write(text);
  if (auto read = binding.finish(); !read.ok()) return read.error();
  return checkAndSort(std::move(catalog), binding.recordFailure());
}

}  // namespace lumakor
