/*
 * Checks loadCameraCatalog and readCameraCatalog: which catalogs load, which are refused and with
 * which first error, both from files and from text in memory. It also checks how records are
 * ordered and how the source-address and quoting helpers behave. Small string builders assemble
 * valid research, manufacturer and omitted-marker catalogs, each taking extra members that are
 * appended last to override a default. Most tests run a table of texts through CatalogFiles, which
 * writes each text to a new temporary file before loading it. They compare the error message, with
 * an empty string meaning the catalog loaded.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_index.h"
#include "catalog/quote.h"
#include "catalog_files.h"
#include "json/reader.h"
#include "json/writer.h"
#include "text/text.h"

namespace lumakor {
namespace {

using testing::CatalogFiles;

// The record builders append `extra` members last; since the last of two
// equal keys wins (a repeated object replaces the earlier one whole), `extra`
// overrides the valid defaults.
std::string research(std::string_view extra = "") {
  return R"({"id":"r1","brand":"Corvex","model":"CX Pro","reportedCodecs":"H.264",)"
         R"("sourceUrl":"https://www.luxriot.com/device/corvex-cx-pro","checkedAt":"2026-10-16",)"
         R"("testedInLumaKor":false,"lifecycle":"unknown")" +
         std::string(extra) + "}";
}

// The manufacturer record's own evidence, with `extra` members last.
std::string ownEvidence(std::string_view extra = "") {
  // Its brand, model and sourceUrl equal those of manufacturer() below, as the own-evidence rule
  // requires. Changing any one of them here makes the valid manufacturer case fail.
  return R"("manufacturerEvidence":{"brand":"Brightfield","model":"BF-410",)"
         R"("sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-19",)"
         R"("lifecycle":"unknown","note":"")" +
         std::string(extra) + "}";
}

// The default evidence comes before extra, so passing a comma and a new ownEvidence replaces the
// whole evidence object.
std::string manufacturer(std::string_view extra = "") {
  return R"({"id":"m1","brand":"Brightfield","model":"BF-410","sourceKind":"manufacturer",)"
         R"("sourceUrl":"https://www.dahuasecurity.com/products/bf-410","checkedAt":"2026-10-19","lifecycle":"unknown",)" +
         ownEvidence() + std::string(extra) + "}";
}

// Evidence of another maker's page for the research record "r1".
std::string evidence(std::string_view extra = "") {
  // Starts with a comma so it can be passed as research's extra. Its brand differs from the
  // record's while its model matches, and the table shows that only the model has to agree.
  return R"(,"manufacturerEvidence":{"brand":"Corvex Systems","model":"CX Pro",)"
         R"("sourceUrl":"https://www.axis.com/products/cx-pro","checkedAt":"2026-10-19",)"
         R"("lifecycle":"discontinued","note":"")" +
         std::string(extra) + "}";
}

// models is the comma-joined record list placed inside the array, and extra members follow the
// array. A repeated models or schemaVersion therefore overrides the one given here.
std::string catalogOf(std::string_view models, std::string_view extra = "") {
  return R"({"schemaVersion":1,"source":{"name":"Fixture"},"models":[)" + std::string(models) + "]" +
         std::string(extra) + "}";
}

// Builds the source object the omitted marker requires: an empty url, zero counts, no full
// coverage and an empty failedBrands list. extra goes last to override one of them.
std::string omittedSource(std::string_view extra = "") {
  return R"("source":{"name":"lumaKor empty catalog","url":"",)"
         R"("scope":"anything","totalBrands":0,"completedBrands":0,"totalModels":0,"fullSourceCoverage":false,)"
         R"("failedBrands":[])" +
         std::string(extra) + "}";
}

// Passing an empty models argument drops the member entirely. The table expects that to be
// refused, just like null or a non-empty list.
std::string omittedMarker(std::string_view extra = "", std::string_view models = R"("models":[],)") {
  return R"({"schemaVersion":1,"retrievedAt":"",)" + omittedSource() + "," + std::string(models) +
         R"("distribution":{"kind":"omitted","reason":"research-catalog-redistribution-unverified"})" +
         std::string(extra) + "}";
}

// Member names match regardless of letter case, since the SchemaVERSION case overrides the
// version. Unknown members of any shape are ignored. White space after the object is allowed, but
// any further value or byte counts as trailing data.
TEST(CatalogLoader, RefusesBrokenCatalogsWithTheFirstFailure) {
  // 2000 bytes is the longest evidence note accepted; the case that adds one more n is refused.
  const std::string note2000(2000, 'n');
  // Record rules are checked before the source kind: a discontinued record with an unknown kind is
  // reported as an invalid record, not as an invalid kind. Source kinds match exactly, so a
  // capitalised kind is refused.
  struct Case {
    std::string text;
    std::string error;  // "" when the catalog loads
  };
  // The omitted marker must match exactly: models present and empty, the fixed reason, an empty
  // retrievedAt, an empty source name and url, and zero counts. Only the scope wording and a null
  // failedBrands may vary. Any distribution kind other than omitted, even in another letter case,
  // is refused like an empty model list. A null distribution is ignored.
  const Case cases[] = {
      {catalogOf(research()), ""},
      {catalogOf(research()) + " \n\t\r\n", ""},
      {catalogOf(research()) + catalogOf(research()), "invalid trailing catalog data"},
      {catalogOf(research()) + " x", "invalid trailing catalog data"},
      {"", "unexpected end of JSON input"},
      {catalogOf(research(R"(,"testedInLumaKor":"no")")), "cannot read a string into a field of type boolean"},
      {catalogOf(research(), R"(,"schemaVersion":2)"), "invalid catalog schema"},
      {catalogOf(research(), R"(,"SchemaVERSION":2)"), "invalid catalog schema"},
      {"null", "invalid catalog schema"},
      {catalogOf(research(), R"(,"unknown":{"deep":[1,null]})"), ""},

      // The omitted-catalog marker, exactly.
      {omittedMarker(), ""},
      {omittedMarker("," + omittedSource(R"(,"scope":"other words","failedBrands":null)")), ""},
      {omittedMarker("", ""), "invalid omitted catalog provenance or counts"},
      {omittedMarker("", R"("models":null,)"), "invalid omitted catalog provenance or counts"},
      {omittedMarker(",\"models\":[" + research() + "]"), "invalid omitted catalog provenance or counts"},
      {omittedMarker(R"(,"distribution":{"kind":"omitted","reason":"cleared"})"),
       "invalid omitted catalog provenance or counts"},
      {omittedMarker(R"(,"retrievedAt":"2026-10-20")"), "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"name":"Fixture")")), "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"url":"https://www.luxriot.com/device/")")),
       "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"totalBrands":1)")), "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"completedBrands":1)")), "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"totalModels":1)")), "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"fullSourceCoverage":true)")),
       "invalid omitted catalog provenance or counts"},
      {omittedMarker("," + omittedSource(R"(,"failedBrands":[{"url":"u","error":"e"}])")),
       "invalid omitted catalog provenance or counts"},
      {omittedMarker(R"(,"schemaVersion":0)"), "invalid catalog schema"},

      {catalogOf(research(), R"(,"distribution":{"kind":"full"})"), "invalid or unexpectedly empty catalog"},
      {catalogOf(research(), R"(,"distribution":{"kind":"Omitted"})"), "invalid or unexpectedly empty catalog"},
      {catalogOf(research(), R"(,"distribution":null)"), ""},
      {catalogOf(""), "invalid or unexpectedly empty catalog"},
      {catalogOf("", R"(,"models":null)"), "invalid or unexpectedly empty catalog"},
      {R"({"schemaVersion":1})", "invalid or unexpectedly empty catalog"},

      // Record rules, in their order.
      {catalogOf(research() + "," + research(R"(,"model":"CX 2")")), R"(invalid reference record "r1")"},
      {catalogOf(research(R"(,"id":"")")), R"(invalid reference record "")"},
      {catalogOf(research(R"(,"id":"a\"b\\c\n","brand":"")")), R"(invalid reference record "a\"b\\c\n")"},
      {catalogOf(research(R"(,"model":"")")), R"(invalid reference record "r1")"},
      {catalogOf(research(R"(,"testedInLumaKor":true)")), R"(invalid reference record "r1")"},
      {catalogOf(research(R"(,"lifecycle":"discontinued")")), R"(invalid reference record "r1")"},
      {catalogOf(research(R"(,"lifecycle":"discontinued","sourceKind":"vendor")")), R"(invalid reference record "r1")"},
      {catalogOf(research(R"(,"sourceKind":"vendor","sourceUrl":"")")), R"(invalid source kind for "r1")"},
      {catalogOf(research(R"(,"sourceKind":"Manufacturer")")), R"(invalid source kind for "r1")"},
      {catalogOf(research(R"(,"sourceKind":"luxriot")")), ""},

      // Research-source addresses.
      {catalogOf(research(R"(,"sourceUrl":"HTTPS://www.luxriot.com/device/x")")), ""},
      {catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com/device/x#")")), ""},
      {catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com:443/device/x")")),
       R"(invalid reference source URL for "r1")"},
      {catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com/device/x?")")),
       R"(invalid reference source URL for "r1")"},
      {catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com/device/x#top")")),
       R"(invalid reference source URL for "r1")"},
      {catalogOf(research(R"(,"sourceUrl":"https://me@www.luxriot.com/device/x")")),
       R"(invalid reference source URL for "r1")"},
      {catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com/devices/x")")),
       R"(invalid reference source URL for "r1")"},
      {catalogOf(research(R"(,"sourceUrl":"https://www.axis.com/products/x")")),
       R"(invalid reference source URL for "r1")"},

      // Manufacturer records must carry evidence of their own page.
      {catalogOf(manufacturer()), ""},
      {catalogOf(manufacturer(R"(,"manufacturerEvidence":null)")), R"(invalid reference source URL for "m1")"},
      {catalogOf(manufacturer("," + ownEvidence(R"(,"brand":"Brightfield Systems")"))),
       R"(invalid reference source URL for "m1")"},
      {catalogOf(manufacturer("," + ownEvidence(R"(,"model":"BF-410 PTZ")"))),
       R"(invalid reference source URL for "m1")"},
      {catalogOf(manufacturer("," + ownEvidence(R"(,"sourceUrl":"https://www.axis.com/products/bf-410")"))),
       R"(invalid reference source URL for "m1")"},
      {catalogOf(manufacturer(R"(,"sourceUrl":"https://www.luxriot.com/device/bf-410")")),
       R"(invalid reference source URL for "m1")"},
      {catalogOf(manufacturer("," + ownEvidence(R"(,"checkedAt":"")"))), R"(invalid manufacturer evidence for "m1")"},

      // Evidence, with any source kind.
      {catalogOf(research(evidence())), ""},
      {catalogOf(research(evidence(",\"note\":\"" + note2000 + "\""))), ""},
      {catalogOf(research(evidence(",\"note\":\"" + note2000 + "n\""))), R"(invalid manufacturer evidence for "r1")"},
      {catalogOf(research(evidence(R"(,"lifecycle":"hardware-support-ended")"))), ""},
      {catalogOf(research(evidence(R"(,"lifecycle":"os-support-ended")"))), ""},
      {catalogOf(research(evidence(R"(,"lifecycle":"unknown")"))), ""},
      {catalogOf(research(evidence(R"(,"lifecycle":"retired")"))), R"(invalid manufacturer evidence for "r1")"},
      {catalogOf(research(evidence(R"(,"brand":"")"))), R"(invalid manufacturer evidence for "r1")"},
      {catalogOf(research(evidence(R"(,"model":"CX Pro 2")"))), R"(invalid manufacturer evidence for "r1")"},
      {catalogOf(research(evidence(R"(,"checkedAt":"")"))), R"(invalid manufacturer evidence for "r1")"},
      {catalogOf(research(evidence(R"(,"sourceUrl":"https://www.luxriot.com/device/cx-pro")"))),
       R"(invalid manufacturer evidence for "r1")"},
  };
  // Each text is both loaded from a file and read from memory, and both must end with the same
  // message. The two readers therefore have to keep one order of checks.
  CatalogFiles files;
  for (const auto& c : cases) {
    // A manufacturer record must repeat its own brand, model and address in its evidence, and a
    // mismatch is reported as a source URL error. Research evidence may name another brand but
    // must name the same model, on a maker's page rather than the research site. Lifecycles such
    // as hardware-support-ended and os-support-ended are accepted there, while retired is refused.
    auto catalog = files.load(c.text);
    // An error message names the record id quoted and escaped, so an id holding a quote, a
    // backslash and a line feed appears in its escaped form.
    EXPECT_EQ(catalog.ok() ? "" : catalog.error().message(), c.error) << c.text;
    auto inMemory = readCameraCatalog(c.text);
    EXPECT_EQ(inMemory.ok() ? "" : inMemory.error().message(), c.error) << "in memory: " << c.text;
  }
}

TEST(CatalogLoader, SizeLimitIsCheckedBeforeReading) {
  CatalogFiles files;
  std::string path = files.write(catalogOf(research()));
  struct Case {
    off_t size;
    const char* error;
  };
  // The zero bytes that extend the file are read as data after the object.
  const Case cases[] = {
      {67108864, "invalid trailing catalog data"},
      {67108865, "reference catalog exceeds 64 MiB"},
  };
  // 67108864 is exactly 64 MiB and is still read, so the limit admits a file of that size. One
  // more byte is refused from the file size alone, before any byte is read.
  for (const auto& c : cases) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // ftruncate grows the same file in place, so the second case extends the first by one byte.
    ASSERT_EQ(::ftruncate(fd, c.size), 0);
    ::close(fd);
    auto catalog = loadCameraCatalog(path);
    ASSERT_FALSE(catalog.ok());
    EXPECT_EQ(catalog.error().message(), c.error) << c.size;
  }
}

// A file longer than one read block loads as a short one does: values,
// white space, trailing data and syntax errors past the first block.
TEST(CatalogLoader, ReadsFilesLongerThanOneBlock) {
  // 600 KiB of spaces, so that values, white space and errors can be placed past the first read
  // block.
  const std::string padding(600 * 1024, ' ');
  // A 600 KiB scope string puts one string value across block boundaries.
  const std::string scope = R"(,"source":{"scope":")" + std::string(600 * 1024, 's') + "\"}";
  const std::string broken = padding + R"({"schemaVersion":1,"models":[)" + research() + "," + padding + "]]}";
  CameraCatalog whole;
  // The expected syntax error comes from reading the same text in memory with unknown members
  // ignored. The file loader must report the same byte position.
  const std::string syntaxError = json::readFirstValue(broken, whole, {json::UnknownMembers::ignore}).message;
  struct Case {
    std::string text;
    std::string error;
  };
  // In the fourth case the failing second record lies past the padding. The last case cuts the
  // catalog text after 40 bytes, so the input ends inside the object.
  const Case cases[] = {
      {catalogOf(research(), scope), ""},
      {padding + catalogOf(research()) + padding, ""},
      {catalogOf(research()) + padding + "x", "invalid trailing catalog data"},
      {catalogOf(research() + "," + padding + research(R"(,"lifecycle":"x")")), R"(invalid reference record "r1")"},
      {broken, syntaxError},
      {padding + catalogOf(research()).substr(0, 40), "unexpected end of JSON input"},
  };
  CatalogFiles files;
  for (const auto& c : cases) {
    auto catalog = files.load(c.text);
    EXPECT_EQ(catalog.ok() ? "" : catalog.error().message(), c.error) << c.text.size();
  }
  // The comma before the padding leaves the array without its last element.
  EXPECT_EQ(syntaxError.rfind("invalid JSON at byte " + std::to_string(broken.size() - 3), 0), 0u) << syntaxError;
}

// repeated returns `element` given `count` times, separated by commas.
std::string repeated(std::string_view element, std::size_t count) {
  // Reserves room for one separator per element, one more than needed, so the appends do not
  // reallocate. A count of 0 returns an empty string.
  std::string list;
  list.reserve(count * (element.size() + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    list += element;
  }
  return list;
}

// Records are checked as they are read and the first failing one ends the
// model list: a file of records that fail is refused with the first of them
// and keeps nothing after it, however large. Near the size limit such files
// once took tens of gigabytes and aborted; here they are refused like any
// other (the memory they take is measured by the benchmarks).
TEST(CatalogLoader, StopsAtTheFirstFailingRecord) {
  // Just under the size limit: three and two bytes a record.
  constexpr std::size_t kLimit = 64 * 1024 * 1024;
  // Each {} with its comma takes three bytes, so about kLimit / 3 records fill the file. Twenty
  // fewer leave room for the catalog's own members, and the loop below asserts that each text
  // stays under the limit.
  const std::string emptyRecords = catalogOf(repeated("{}", kLimit / 3 - 20));
  // Each 1 with its comma takes two bytes. The very first element already fails as a number where
  // an object is expected.
  const std::string mistypedRecords = catalogOf(repeated("1", kLimit / 2 - 30));
  const std::string valid = research();
  struct Case {
    std::string text;
    std::string error;
    // The two near-limit texts set this to false and are only loaded from their files.
    bool alsoInMemory = true;  // read through readCameraCatalog as well as from its file
  };
  // For the syntax-error case, catalogOf puts 57 bytes before the array and the 1000 records with
  // 999 commas take 2999 more. The stray comma therefore sits at byte 3056 and the closing ] at
  // 3057, where the message points. A null record is reported as a record with an empty id.
  const Case cases[] = {
      {emptyRecords, R"(invalid reference record "")", false},
      {mistypedRecords, "cannot read the number 1 into a field of type object", false},
      {catalogOf(repeated("null", 1000)), R"(invalid reference record "")"},
      {catalogOf(valid + "," + repeated("{}", 1000)), R"(invalid reference record "")"},
      {catalogOf(valid + "," + repeated(valid, 1000)), R"(invalid reference record "r1")"},
      // The first failing record is reported, not a type error after it,
      {catalogOf(R"({"id":"x"},)" + repeated("1", 1000)), R"(invalid reference record "x")"},
      // but a syntax error anywhere still comes first,
      {catalogOf(repeated("{}", 1000) + ",]"), "invalid JSON at byte 3057: syntax error"},
      // and so do the catalog's own rules, wherever they stand.
      {catalogOf(repeated("{}", 1000), R"(,"schemaVersion":2)"), "invalid catalog schema"},
      {omittedMarker("", R"("models":[{}],)"), "invalid omitted catalog provenance or counts"},
      {catalogOf(repeated("{}", 1000), R"(,"distribution":{"kind":"full"})"), "invalid or unexpectedly empty catalog"},
      // The model list given again replaces the failing one.
      {catalogOf(repeated("{}", 1000), ",\"models\":[" + valid + "]"), ""},
      {catalogOf(repeated("{}", 1000), R"(,"models":null)"), "invalid or unexpectedly empty catalog"},
  };
  CatalogFiles files;
  for (const auto& c : cases) {
    // Keeps every case under the size limit, so each is refused by the rule it exercises rather
    // than by its size.
    ASSERT_LT(c.text.size(), kLimit);
    auto catalog = files.load(c.text);
    EXPECT_EQ(catalog.ok() ? "" : catalog.error().message(), c.error) << c.text.substr(0, 200);
    if (!c.alsoInMemory) continue;
    auto inMemory = readCameraCatalog(c.text);
    EXPECT_EQ(inMemory.ok() ? "" : inMemory.error().message(), c.error) << "in memory: " << c.text.substr(0, 200);
  }
}

TEST(CatalogLoader, PassesOnThePlatformErrorForAMissingFile) {
  CatalogFiles files;
  // The path is a written file's name plus a suffix, so it names a file that was never created in
  // the private directory. The expected message is open, the path and the platform's error text.
  std::string path = files.write("") + ".missing";
  auto catalog = loadCameraCatalog(path);
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().message(), "open " + path + ": No such file or directory");
}

// The failed brands of the source are passed on as loaded, however many
// and however small: empty and null entries as empty ones, members matched
// without regard to case and unknown ones dropped.
TEST(CatalogLoader, PassesOnTheFailedBrandsAsLoaded) {
  // The first entry's URL member matches url regardless of case, and its extra member is dropped.
  // The null and each {} become an entry with an empty url and error.
  std::string entries = R"({"URL":"https://www.luxriot.com/device/brand/x","error":"timeout","extra":1},null)";
  for (int i = 0; i < 5000; ++i) entries += ",{}";
  auto loaded =
      readCameraCatalog(catalogOf(research(), R"(,"source":{"name":"Fixture","failedBrands":[)" + entries + "]}"));
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  const auto& failed = loaded.value()->source.failedBrands;
  // 5002 is the one full entry, the null and the 5000 empty objects.
  ASSERT_EQ(failed.size(), 5002u);
  std::string expected = R"([{"url":"https://www.luxriot.com/device/brand/x","error":"timeout"},{"url":"","error":""})";
  for (int i = 0; i < 5000; ++i) expected += R"(,{"url":"","error":""})";
  // Written back to JSON, each entry shows only url and error, in the order loaded.
  EXPECT_EQ(json::toJson(failed), expected + "]");
}

// Only a regular file is read: a FIFO would hold start-up until a writer
// comes, a device such as /dev/zero never ends.
TEST(CatalogLoader, RefusesAnythingButARegularFileAtOnce) {
  CatalogFiles files;
  const std::string fifo = files.write("") + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both extra paths are written file names plus a suffix, so they are new names in the private
  // directory. The directory case shows that the platform's own error text is passed on rather
  // than the not-a-regular-file message.
  const std::string directory = files.write("") + ".d";
  std::filesystem::create_directory(directory);
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "open " + fifo + ": not a regular file"},
      {"/dev/zero", "open /dev/zero: not a regular file"},
      {directory, "open " + directory + ": Is a directory"},
  };
  for (const auto& [path, message] : cases) {
    auto catalog = loadCameraCatalog(path);
    ASSERT_FALSE(catalog.ok()) << path;
    EXPECT_EQ(catalog.error().message(), message);
  }
}

TEST(CatalogLoader, SortsByLoweredBrandThenLoweredModelThenId) {
  // Builds a research record with its id, brand and model overridden through extra.
  auto record = [](std::string_view id, std::string_view brand, std::string_view model) {
    return research(R"(,"id":")" + std::string(id) + R"(","brand":")" + std::string(brand) + R"(","model":")" +
                    std::string(model) + "\"");
  };
  CatalogFiles files;
  auto catalog = files.load(catalogOf(record("d", "Dahlia", "A1") + "," + record("c2", "brisk", "M10") + "," +
                                      record("c1", "brisk", "m2") + "," + record("b", "Axis", "M1") + "," +
                                      record("z", "brisk", "M10") + "," + record("a", "brisk", "M10")));
  ASSERT_TRUE(catalog.ok()) << catalog.error().message();
  std::vector<std::string> ids;
  for (const auto& model : catalog.value()->models) ids.push_back(model.id);
  // The brand decides before the model; lowered, "m10" sorts before "m2"
  // bytewise; equal brand and model go by id.
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c2", "z", "c1", "d"}));
  // searchKey gives the lowered brand and model of a sorted position, joined by one space.
  // Position 0 holds record b.
  EXPECT_EQ(catalog.value()->index->searchKey(0), "axis m1");
}

// Brands and models that share long prefixes, differ only in letter case
// (ASCII or not) or hold bytes below the space sort by the same rule.
TEST(CatalogLoader, SortsManyModelsByTheSameRule) {
  const std::string brands[] = {"Axis", "AXIS", "axis", "Ax", "Ax\\u0001", "\\u00c4rger", "\\u00e4rger", "Zeta"};
  const std::string models[] = {
      "DS-2CD2143G2-I", "ds-2cd2143g2-i", "DS-2CD2143G2-IS", "DS-2CD2143G", "M1", "m10", "DS\\u0000", "DS"};
  std::string records;
  int id = 0;
  for (const auto& brand : brands) {
    for (const auto& model : models) {
      // Each brand and model pair is written twice with different ids, 8 × 8 × 2 = 128 records in
      // all. Equal lowered keys thus occur both between case variants and between copies.
      for (int copy = 0; copy < 2; ++copy) {
        if (!records.empty()) records += ",";
        // Ids that count down, so that the sort has to order them.
        records += research(R"(,"id":"id-)" + std::to_string(999 - id++) + R"(","brand":")" + brand +
                            R"(","model":"m)" + model + "\"");
      }
    }
  }
  CatalogFiles files;
  auto catalog = files.load(catalogOf(records));
  ASSERT_TRUE(catalog.ok()) << catalog.error().message();
  const auto& sorted = catalog.value()->models;
  // The expected order is lowered brand, lowered model, then the raw brand and model, then id.
  // Strict less-than between neighbours shows that none are out of order and no two compare equal.
  auto order = [](const CameraReference& m) {
    return std::tuple(text::toLower(m.brand), text::toLower(m.model), m.brand, m.model, m.id);
  };
  ASSERT_EQ(sorted.size(), std::size(brands) * std::size(models) * 2);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_LT(order(sorted[i - 1]), order(sorted[i])) << i;
    EXPECT_EQ(catalog.value()->index->searchKey(static_cast<std::uint32_t>(i)),
              text::toLower(sorted[i].brand) + " " + text::toLower(sorted[i].model))
        << i;
  }
}

TEST(CatalogLoader, LoadsTheShippedCatalogs) {
  auto omitted = testing::loadShippedCatalog("catalog.json");
  ASSERT_NE(omitted, nullptr);
  // catalog.json is the omitted marker, so it loads with no models; the sample holds 14 records.
  EXPECT_TRUE(omitted->intentionallyOmitted());
  EXPECT_TRUE(omitted->models.empty());

  auto sample = testing::loadShippedCatalog("reference-sample.json");
  ASSERT_NE(sample, nullptr);
  EXPECT_FALSE(sample->intentionallyOmitted());
  EXPECT_EQ(sample->models.size(), 14u);
}

TEST(SourceAddresses, AcceptOnlyPagesOfTheirAllowlistedSites) {
  struct Case {
    const char* url;
    bool manufacturer;  // validManufacturerURL
    bool research;      // validResearchSourceURL
  };
  // The scheme matches in any letter case, but the host matches only exactly. An empty fragment is
  // accepted, while a named fragment, any ?, a port, any user part (even an empty one), a tab, CR,
  // LF or backslash refuses the address. A percent-encoded letter inside the path prefix still
  // matches it. One host is accepted with only a / as its path but refused with no path.
  const Case cases[] = {
      {"https://www.axis.com/products/p1", true, false},
      {"https://www.hanwhavision.com/global/products/product-details/x", true, false},
      {"https://support.hanwhavision.com/x", true, false},
      {"https://support.hanwhavision.com/", true, false},
      {"https://support.hanwhavision.com", false, false},
      {"https://us.hikvision.com/sites/default/files/x.pdf", true, false},
      {"https://www.hikvision.com/en/products/x", true, false},
      {"https://www.hikvision.com/sites/default/files/x.pdf", false, false},
      {"https://www.dahuasecurity.com/products/x", true, false},
      {"https://reolink.com/product/x", true, false},
      {"https://www.tp-link.com/en/business-networking/vigi-network-camera/x", true, false},
      {"https://www.luxriot.com/device/x", false, true},
      {"HtTpS://www.axis.com/products/p1", true, false},
      {"HTTPS://www.luxriot.com/device/x", false, true},
      {"https://www.axis.com/products/p1#", true, false},
      {"https://www.luxriot.com/device/x#", false, true},
      {"https://www.axis.com/%70roducts/p1", true, false},
      {"https://www.axis.com/products/p1#specs", false, false},
      {"https://www.luxriot.com/device/x#top", false, false},
      {"https://www.axis.com/products/p1?", false, false},
      {"https://www.luxriot.com/device/x?", false, false},
      {"https://www.axis.com/products/p1?a=1", false, false},
      {"https://www.luxriot.com/device/x?id=1", false, false},
      {"https://www.axis.com/products/p1\t", false, false},
      {"https://www.axis.com/products\\p1", false, false},
      {"https://www.axis.com/products/p1\n", false, false},
      {"https://www.axis.com/products/p1\r", false, false},
      {"https://WWW.AXIS.COM/products/p1", false, false},
      {"https://Www.luxriot.com/device/x", false, false},
      {"https://www.axis.com:443/products/p1", false, false},
      {"https://www.luxriot.com:443/device/x", false, false},
      {"https://me@www.axis.com/products/p1", false, false},
      {"https://@www.luxriot.com/device/x", false, false},
      {"https://www.axis.com/product/p1", false, false},
      {"https://www.luxriot.com/device", false, false},
      {"https://www.luxriot.com/devices/x", false, false},
      {"http://www.axis.com/products/p1", false, false},
      {"http://www.luxriot.com/device/x", false, false},
      {"https:www.axis.com/products/p1", false, false},
      {"//www.axis.com/products/p1", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    // Each address is checked against both lists, and no case is accepted by both.
    EXPECT_EQ(validManufacturerURL(c.url), c.manufacturer) << c.url;
    EXPECT_EQ(validResearchSourceURL(c.url), c.research) << c.url;
  }
}

// A path under a site's prefix must stay under it: a "." or ".." segment,
// raw or percent-encoded, refuses the address instead of being resolved.
TEST(SourceAddresses, RefuseDotSegmentsRawOrEncoded) {
  struct Case {
    const char* url;
    bool manufacturer;  // validManufacturerURL
    bool research;      // validResearchSourceURL
  };
  // Encoded dots count as dots in either letter case, and a .. followed by an encoded slash or
  // backslash is refused too. Dots inside a longer segment, or an encoded dot after other text,
  // remain part of a name.
  const Case cases[] = {
      {"https://www.luxriot.com/device/../../admin", false, false},
      {"https://www.luxriot.com/device/%2e%2e/%2e%2e/admin", false, false},
      {"https://www.luxriot.com/device/%2E%2e/admin", false, false},
      {"https://www.luxriot.com/device/.%2E/admin", false, false},
      {"https://www.luxriot.com/device/./x", false, false},
      {"https://www.luxriot.com/device/%2e/x", false, false},
      {"https://www.luxriot.com/device/x/..", false, false},
      {"https://www.luxriot.com/device/x/.", false, false},
      {"https://www.luxriot.com/device/x/%2e%2e", false, false},
      {"https://www.luxriot.com/device/..%2fadmin", false, false},
      {"https://www.luxriot.com/device/..%5Cadmin", false, false},
      {"https://www.axis.com/products/../admin", false, false},
      {"https://www.axis.com/products/%2e%2e/admin", false, false},
      {"https://www.axis.com/products/%2E%2E/%2E%2E/etc", false, false},
      {"https://support.hanwhavision.com/..", false, false},
      {"https://support.hanwhavision.com/%2e", false, false},
      {"https://www.tp-link.com/en/business-networking/vigi-network-camera/./x", false, false},
      // Dots that are part of a name are no segment of their own.
      {"https://www.luxriot.com/device/...", false, true},
      {"https://www.luxriot.com/device/x..y", false, true},
      {"https://www.luxriot.com/device/.x", false, true},
      {"https://www.luxriot.com/device/x%2e", false, true},
      {"https://us.hikvision.com/sites/default/files/x.pdf", true, false},
      {"https://www.axis.com/products/p.1/..x", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validManufacturerURL(c.url), c.manufacturer) << c.url;
    EXPECT_EQ(validResearchSourceURL(c.url), c.research) << c.url;
  }
  // The repro: such a record refuses the whole catalog.
  EXPECT_EQ(readCameraCatalog(catalogOf(research(R"(,"sourceUrl":"https://www.luxriot.com/device/../../admin")")))
                .error()
                .message(),
            R"(invalid reference source URL for "r1")");
}

TEST(QuoteText, EscapesWhatDoesNotPrint) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"cam-1 Север", R"("cam-1 Север")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"\xff\x80", R"("\xff\x80")"},
      {"\xC2\xA0\xE2\x80\x8B", R"("\u00a0\u200b")"},
      {"\xF3\xA0\x80\x81", R"("\U000e0001")"},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteText(c.text), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace lumakor
