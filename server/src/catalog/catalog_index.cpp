#include "catalog/catalog_index.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>
#include <memory>

#include "text/text.h"

namespace lumakor {

namespace {

// The ONVIF claim of a model as a value number.
constexpr std::uint8_t kOnvifUnknown = 0;
constexpr std::uint8_t kOnvifYes = 1;
constexpr std::uint8_t kOnvifNo = 2;
constexpr std::uint32_t kOnvifValues = 3;

std::uint8_t onvifValue(const std::optional<bool>& claim) {
  if (!claim) return kOnvifUnknown;
  return *claim ? kOnvifYes : kOnvifNo;
}

// A filter with free text walks a posting list of at most one model in this
// many and searches each model's key on its own; with a longer list, one
// scan of all keys costs less.
constexpr std::uint32_t kKeyByKeyShare = 8;

}  // namespace

std::string foldedCodec(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x80) {  // ASCII folds to its lower case
      key += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++at;
      continue;
    }
    // A byte that starts no well-formed sequence reads as U+FFFD, as the
    // folding comparison reads it.
    std::size_t length = 0;
    const char32_t codePoint = text::decodeUtf8(name, at, length);
    text::appendUtf8(key, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(codePoint), U_FOLD_CASE_DEFAULT)));
    at += length;
  }
  return key;
}

struct CatalogIndex::Query {
  bool none = false;  // a condition names a value no model has
  std::optional<std::uint32_t> brand;
  std::optional<std::uint32_t> deviceType;
  std::optional<std::uint8_t> onvif;
  std::optional<std::uint32_t> codec;
  std::string_view text;
  std::optional<TextSearch> search;  // of the text, when there is one
  // The shortest posting list of the conditions, and how many conditions
  // there are besides the text.
  std::span<const std::uint32_t> shortest;
  int lists = 0;
};

namespace {

SearchKeys searchKeysOf(const List<CameraReference>& models) {
  SearchKeys keys;
  keys.start.reserve(models.size() + 1);
  for (const CameraReference& model : models) {
    keys.text += catalogSearchKey(model);
    keys.text += SearchKeys::kEnd;
    keys.start.push_back(static_cast<std::uint32_t>(keys.text.size()));
  }
  return keys;
}

}  // namespace

CatalogIndex::CatalogIndex(const List<CameraReference>& models) : CatalogIndex(models, searchKeysOf(models)) {}

CatalogIndex::CatalogIndex(const List<CameraReference>& models, SearchKeys keys)
    : size_(static_cast<std::uint32_t>(models.size())),
      keys_(std::move(keys.text)),
      keyStart_(std::move(keys.start)),
      keyBytes_(countBytes(keys_)) {
  // Value numbers are handed out in order of first appearance.
  auto numberOf = [](ValueNumbers& numbers, std::string_view text) {
    auto found = numbers.find(text);
    if (found == numbers.end()) {
      found = numbers.emplace(std::string(text), static_cast<std::uint32_t>(numbers.size())).first;
    }
    return found->second;
  };
  // Models come in runs of one brand, so the brand of the previous model is
  // tried before the map. `last` points into the models.
  struct Run {
    std::string_view last;
    std::uint32_t number = 0;
    bool any = false;
  };
  auto numberInRun = [&numberOf](ValueNumbers& numbers, Run& run, std::string_view text) {
    if (!run.any || text != run.last) run = {text, numberOf(numbers, text), true};
    return run.number;
  };
  Run brandRun;
  Run deviceTypeRun;

  brandOf_.reserve(size_);
  deviceTypeOf_.reserve(size_);
  onvifOf_.reserve(size_);
  codecStart_.reserve(size_ + 1);

  // Each distinct codec list is split and folded once, on its first
  // appearance: catalogs repeat a few lists over and over. `lists` holds the
  // codec numbers of each as listCodecs[first, first + count), by its text
  // in the models.
  struct Numbers {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  boost::unordered_flat_map<std::string_view, Numbers> lists;
  std::vector<std::uint32_t> listCodecs;
  for (const auto& model : models) {
    brandOf_.push_back(numberInRun(brandNumbers_, brandRun, model.brand));
    deviceTypeOf_.push_back(numberInRun(deviceTypeNumbers_, deviceTypeRun, model.reportedDeviceType));
    onvifOf_.push_back(onvifValue(model.reportedOnvif));
    codecStart_.push_back(static_cast<std::uint32_t>(codecs_.size()));
    if (model.reportedCodecs) {
      auto [list, added] = lists.try_emplace(*model.reportedCodecs);
      if (added) {
        const auto first = listCodecs.size();
        forEachCodec(*model.reportedCodecs, [&](std::string_view part) {
          const std::uint32_t number = numberOf(codecNumbers_, foldedCodec(part));
          // A list that names a codec twice matches once.
          if (std::find(listCodecs.begin() + static_cast<std::ptrdiff_t>(first), listCodecs.end(), number) ==
              listCodecs.end()) {
            listCodecs.push_back(number);
          }
        });
        list->second = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(listCodecs.size() - first)};
      }
      const auto* numbers = listCodecs.data() + list->second.first;
      codecs_.insert(codecs_.end(), numbers, numbers + list->second.count);
    }
  }
  codecStart_.push_back(static_cast<std::uint32_t>(codecs_.size()));
  codecs_.shrink_to_fit();

  // Posting lists by counting: sizes first, then each model's position at
  // its value's next free place, so every list comes out ascending.
  auto post = [this](Postings& postings, std::size_t values, std::size_t entries, auto forEachValue) {
    postings.start.assign(values + 1, 0);
    for (std::uint32_t p = 0; p < size_; ++p)
      forEachValue(p, [&](std::uint32_t value) { ++postings.start[value + 1]; });
    for (std::size_t v = 0; v < values; ++v) postings.start[v + 1] += postings.start[v];
    postings.positions.resize(entries);
    std::vector<std::uint32_t> next(postings.start.begin(), postings.start.end() - 1);
    for (std::uint32_t p = 0; p < size_; ++p) {
      forEachValue(p, [&](std::uint32_t value) { postings.positions[next[value]++] = p; });
    }
  };
  post(brands_, brandNumbers_.size(), size_, [this](std::uint32_t p, auto add) { add(brandOf_[p]); });
  post(deviceTypes_, deviceTypeNumbers_.size(), size_, [this](std::uint32_t p, auto add) { add(deviceTypeOf_[p]); });
  post(onvif_, kOnvifValues, size_, [this](std::uint32_t p, auto add) { add(onvifOf_[p]); });
  post(codecPostings_, codecNumbers_.size(), codecs_.size(), [this](std::uint32_t p, auto add) {
    for (std::uint32_t at = codecStart_[p]; at < codecStart_[p + 1]; ++at) add(codecs_[at]);
  });
}

CatalogIndex::Query CatalogIndex::resolve(const catalogFilter& filter) const {
  Query query;
  auto number = [&query](const ValueNumbers& numbers, std::string_view text, std::optional<std::uint32_t>& value) {
    if (text.empty()) return;
    auto found = numbers.find(text);
    if (found == numbers.end()) {
      query.none = true;
    } else {
      value = found->second;
    }
  };
  number(brandNumbers_, filter.brand, query.brand);
  number(deviceTypeNumbers_, filter.deviceType, query.deviceType);
  if (!filter.codec.empty()) number(codecNumbers_, foldedCodec(filter.codec), query.codec);
  if (filter.onvif == "yes") query.onvif = kOnvifYes;
  if (filter.onvif == "no") query.onvif = kOnvifNo;
  if (filter.onvif == "unknown") query.onvif = kOnvifUnknown;
  query.text = filter.q;
  if (query.none) return query;
  if (!query.text.empty()) query.search.emplace(query.text, keyBytes_);

  auto consider = [&query](std::span<const std::uint32_t> list) {
    if (query.lists++ == 0 || list.size() < query.shortest.size()) query.shortest = list;
  };
  if (query.brand) consider(brands_.list(*query.brand));
  if (query.deviceType) consider(deviceTypes_.list(*query.deviceType));
  if (query.onvif) consider(onvif_.list(*query.onvif));
  if (query.codec) consider(codecPostings_.list(*query.codec));
  return query;
}

std::string_view CatalogIndex::searchKey(std::uint32_t position) const {
  return std::string_view(keys_).substr(keyStart_[position], keyStart_[position + 1] - keyStart_[position] - 1);
}

bool CatalogIndex::passes(const Query& query, std::uint32_t position) const {
  if (query.brand && brandOf_[position] != *query.brand) return false;
  if (query.deviceType && deviceTypeOf_[position] != *query.deviceType) return false;
  if (query.onvif && onvifOf_[position] != *query.onvif) return false;
  if (query.codec) {
    const auto* first = codecs_.data() + codecStart_[position];
    const auto* last = codecs_.data() + codecStart_[position + 1];
    if (std::find(first, last, *query.codec) == last) return false;
  }
  return true;
}

// searchText finds the models whose key holds the query's text and visits
// those that pass the other conditions. A text without the line feed that
// ends every key can only match inside one key, so all keys are scanned at
// once, going on at the next key after a match (a key matches once). A text
// with one could match across two keys, so each key is searched on its own:
// either way no byte is searched more than once, whatever the keys hold.
template <class Visit>
void CatalogIndex::searchText(const Query& query, Visit visit, std::uint32_t start) const {
  if (start >= size_) return;
  if (query.text.find(SearchKeys::kEnd) != std::string_view::npos) {
    for (std::uint32_t p = start; p < size_; ++p) {
      if (passes(query, p) && query.search->find(searchKey(p)) != std::string_view::npos && !visit(p)) return;
    }
    return;
  }
  std::size_t from = keyStart_[start];
  std::uint32_t model = start;
  while (from < keys_.size()) {
    const std::size_t at = query.search->find(keys_, from);
    if (at == std::string_view::npos) return;
    while (keyStart_[model + 1] <= at) ++model;
    if (passes(query, model) && !visit(model)) return;
    from = keyStart_[model + 1];
    ++model;
  }
}

template <class Visit>
void CatalogIndex::visitMatches(const Query& query, Visit visit, std::uint32_t start) const {
  if (query.none) return;
  if (!query.text.empty() && (query.lists == 0 || query.shortest.size() > size_ / kKeyByKeyShare)) {
    searchText(query, visit, start);
    return;
  }
  if (query.lists == 0) {
    for (std::uint32_t p = start; p < size_; ++p) {
      if (!visit(p)) return;
    }
    return;
  }
  auto first = std::lower_bound(query.shortest.begin(), query.shortest.end(), start);
  for (const std::uint32_t p : query.shortest.subspan(static_cast<std::size_t>(first - query.shortest.begin()))) {
    if (!passes(query, p)) continue;
    if (query.search && query.search->find(searchKey(p)) == std::string_view::npos) continue;
    if (!visit(p)) return;
  }
}

CatalogPage CatalogIndex::page(const catalogFilter& filter) const {
  const Query query = resolve(filter);
  CatalogPage page;
  const auto offset = static_cast<std::uint64_t>(std::max<std::int64_t>(filter.offset, 0));
  const auto limit = static_cast<std::uint64_t>(std::max<std::int64_t>(filter.limit, 0));
  // With at most one condition and no text, the matches are a posting list
  // (or the whole catalog) and the page is a slice of it.
  if (!query.none && query.text.empty() && query.lists <= 1) {
    const std::uint64_t matches = query.lists == 0 ? size_ : query.shortest.size();
    page.matches = static_cast<std::int64_t>(matches);
    for (std::uint64_t at = offset; at < matches && at - offset < limit; ++at) {
      page.positions.push_back(query.lists == 0 ? static_cast<std::uint32_t>(at) : query.shortest[at]);
    }
    return page;
  }
  std::uint64_t matches = 0;
  visitMatches(query, [&](std::uint32_t position) {
    if (matches >= offset && matches - offset < limit) page.positions.push_back(position);
    ++matches;
    return true;
  });
  page.matches = static_cast<std::int64_t>(matches);
  return page;
}

void CatalogIndex::forEachMatch(const catalogFilter& filter, const std::function<bool(std::uint32_t)>& visit,
                                std::uint32_t start) const {
  visitMatches(resolve(filter), visit, start);
}

std::size_t CatalogIndex::memoryBytes() const {
  auto bytes = [](const auto& vector) { return vector.capacity() * sizeof(vector[0]); };
  auto mapBytes = [](const ValueNumbers& numbers) {
    std::size_t total = numbers.bucket_count() * sizeof(void*);
    for (const auto& [text, number] : numbers)
      total += sizeof(std::pair<std::string, std::uint32_t>) + 16 + text.capacity();
    return total;
  };
  std::size_t total = keys_.capacity() + bytes(keyStart_) + bytes(brandOf_) + bytes(deviceTypeOf_) + bytes(onvifOf_) +
                      bytes(codecStart_) + bytes(codecs_);
  for (const Postings* postings : {&brands_, &deviceTypes_, &onvif_, &codecPostings_}) {
    total += bytes(postings->start) + bytes(postings->positions);
  }
  return total + mapBytes(brandNumbers_) + mapBytes(deviceTypeNumbers_) + mapBytes(codecNumbers_);
}

void indexCatalog(CameraCatalog& catalog, SearchKeys keys) {
  catalog.facets = std::make_shared<const CatalogFacets>(countCatalogFacets(catalog.models));
  catalog.index = std::make_shared<const CatalogIndex>(catalog.models, std::move(keys));
}

}  // namespace lumakor
