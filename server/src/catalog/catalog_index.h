#pragma once

// The catalog's query index: what a filter compares, folded and split once
// when the catalog is loaded, so that a request looks its conditions up
// instead of folding and comparing every model.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/text_search.h"

namespace lumakor {

// CatalogPage is the outcome of one filter: how many models match, and the
// positions (in catalog order) of those on the requested page.
struct CatalogPage {
  std::int64_t matches = 0;
  std::vector<std::uint32_t> positions;
};

// SearchKeys are the search keys (catalogSearchKey) of a sorted model list,
// each followed by a line feed, laid end to end: model p's key starts at
// start[p], and start has one more entry, the text's size.
struct SearchKeys {
  // Ends every key. A filter's text may hold one too; a match that runs over
  // the end of a key is not taken.
  static constexpr char kEnd = '\n';

  std::string text;
  std::vector<std::uint32_t> start{0};
};

// CatalogIndex answers filters over one sorted model list exactly as
// catalogFilter::matches does model by model, in the same order. Models are
// named by their position in the list; the index keeps no reference to it.
//
// Each facet a filter names by value (brand, device type, ONVIF claim, codec)
// has a posting list per value: the ascending positions of the models with
// that value. A filter walks the shortest list it names and checks the rest
// of its conditions on small per-model numbers. Codec names are folded
// before they are counted as one value, so a lookup of the folded filter
// finds what the folding comparison would. The free text is searched in all
// search keys laid end to end, one scan of a few megabytes, in time linear
// in their length (TextSearch).
class CatalogIndex {
 public:
  // `keys` are the search keys of `models`, which the loader lays out as it
  // sorts them.
  CatalogIndex(const List<CameraReference>& models, SearchKeys keys);
  // This one works the keys out from the models.
  explicit CatalogIndex(const List<CameraReference>& models);

  // page counts the matches of `filter` and lists those on its page
  // (offset and limit).
  [[nodiscard]] CatalogPage page(const catalogFilter& filter) const;

  // forEachMatch calls `visit` with the position of every match from
  // position `start` on, in order, until it returns false. A download goes
  // on from where its last piece ended by starting after its last match.
  void forEachMatch(const catalogFilter& filter, const std::function<bool(std::uint32_t)>& visit,
                    std::uint32_t start = 0) const;

  // memoryBytes is the heap memory the index holds, roughly.
  [[nodiscard]] std::size_t memoryBytes() const;

  // searchKey is the search key of the model at `position`.
  [[nodiscard]] std::string_view searchKey(std::uint32_t position) const;

 private:
  // Postings are the posting lists of one facet, one per value number, laid
  // end to end: list v is positions[start[v], start[v + 1]).
  struct Postings {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> positions;

    [[nodiscard]] std::span<const std::uint32_t> list(std::uint32_t value) const {
      return {positions.data() + start[value], positions.data() + start[value + 1]};
    }
  };

  // Query is a filter resolved to value numbers; `none` when it names a
  // value no model has.
  struct Query;
  [[nodiscard]] Query resolve(const catalogFilter& filter) const;
  template <class Visit>
  void visitMatches(const Query& query, Visit visit, std::uint32_t start = 0) const;
  template <class Visit>
  void searchText(const Query& query, Visit visit, std::uint32_t start) const;
  [[nodiscard]] bool passes(const Query& query, std::uint32_t position) const;

  std::uint32_t size_ = 0;

  // TextHash lets the value maps be searched with a string_view.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using ValueNumbers = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

  // Value numbers by the text a filter gives: brands and device types
  // exactly, codec names folded.
  ValueNumbers brandNumbers_;
  ValueNumbers deviceTypeNumbers_;
  ValueNumbers codecNumbers_;

  // Per model: its brand, device type and ONVIF claim as numbers, and its
  // distinct folded codec names as codecs_[codecStart_[p], codecStart_[p + 1]).
  std::vector<std::uint32_t> brandOf_;
  std::vector<std::uint32_t> deviceTypeOf_;
  std::vector<std::uint8_t> onvifOf_;
  std::vector<std::uint32_t> codecStart_;
  std::vector<std::uint32_t> codecs_;

  Postings brands_;
  Postings deviceTypes_;
  Postings onvif_;
  Postings codecPostings_;

  // Every model's search key, each followed by a line feed; model p's key
  // starts at keyStart_[p]. keyStart_ has one more entry, the text's size.
  std::string keys_;
  std::vector<std::uint32_t> keyStart_;
  // How often each byte occurs in the keys: a search starts from the rarest
  // byte of its text.
  ByteCounts keyBytes_{};
};

// foldedCodec returns the key under which the folding comparison of codec
// names files `name`: two names compare equal exactly when their keys do.
std::string foldedCodec(std::string_view name);

// indexCatalog counts the facets of a loaded catalog and builds its query
// index, once its models are in their final order with `keys` their search
// keys.
void indexCatalog(CameraCatalog& catalog, SearchKeys keys);

}  // namespace lumakor
