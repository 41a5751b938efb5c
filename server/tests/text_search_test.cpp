#include "catalog/text_search.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

namespace lumakor {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::size_t findIn(std::string_view text, std::string_view needle, std::size_t from = 0) {
  return TextSearch(needle, countBytes(text)).find(text, from);
}

// join lays texts end to end.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

TEST(TextSearch, FindsTheFirstOccurrenceFromAPlace) {
  const std::string as(4096, 'a');
  const std::string_view a = as;
  struct Case {
    std::string text;
    std::string needle;
    std::size_t from;
    std::size_t at;
  };
  const Case cases[] = {
      {"axis p3245", "axis p", 0, 0},
      {"axis p3245", "p3", 0, 5},
      {"axis p3245", "", 3, 3},
      {"axis p3245", "x", 0, 1},
      {"axis p3245", "axis", 1, kNone},
      {"axis p3245", "3245", 6, 6},
      {"axis p3245", "3245", 7, kNone},
      {"axis p3245", "3245", 11, kNone},  // past the end
      {"ab", "abc", 0, kNone},            // longer than the text
      {as, join({a.substr(0, 511), "b"}), 0, kNone},
      {join({a, "b"}), join({a.substr(0, 511), "b"}), 0, as.size() - 511},
      {as, join({"b", a.substr(0, 511)}), 0, kNone},
      {join({"b", a}), join({"b", a.substr(0, 511)}), 0, 0},
      {as, join({a.substr(0, 255), "b", a.substr(0, 256)}), 0, kNone},
      {join({a.substr(0, 300), "b", a}), join({a.substr(0, 255), "b", a.substr(0, 256)}), 0, 45},
      {as, "aaab", 0, kNone},
      {as, std::string(a.substr(0, 512)), 100, 100},
      {"abababababc", "ababc", 0, 6},  // periodic needle, after partial matches
      {"aabaabaabaaab", "aabaaab", 0, 6},
      {"line\nbreak\nqu", "break\nqu", 0, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findIn(c.text, c.needle, c.from), c.at) << c.needle.substr(0, 40) << " in " << c.text.substr(0, 40);
  }
}

// Every needle of up to five letters in every text of up to eleven letters
// of a two-letter alphabet, from every place: small alphabets make the most
// partial matches, and periodic needles the most shifts by the period.
TEST(TextSearch, AgreesWithAPlainSearchOnEverySmallText) {
  auto spell = [](unsigned bits, unsigned length) {
    std::string text;
    for (unsigned i = 0; i < length; ++i) text += (bits >> i & 1U) != 0 ? 'b' : 'a';
    return text;
  };
  for (unsigned textLength = 0; textLength <= 11; ++textLength) {
    for (unsigned textBits = 0; textBits < 1U << textLength; ++textBits) {
      const std::string text = spell(textBits, textLength);
      const ByteCounts counts = countBytes(text);
      for (unsigned needleLength = 1; needleLength <= 5; ++needleLength) {
        for (unsigned needleBits = 0; needleBits < 1U << needleLength; ++needleBits) {
          const std::string needle = spell(needleBits, needleLength);
          const TextSearch search(needle, counts);
          for (std::size_t from = 0; from <= text.size(); ++from) {
            ASSERT_EQ(search.find(text, from), std::string_view(text).find(needle, from))
                << needle << " in " << text << " from " << from;
          }
        }
      }
    }
  }
}

// Long texts of few letters with needles cut from them and changed a
// little, so that the search meets long partial matches, and with byte
// counts that make each letter the rare one in turn.
TEST(TextSearch, AgreesWithAPlainSearchOnLongRepetitiveTexts) {
  std::mt19937 random(24);
  for (int round = 0; round < 2000; ++round) {
    const int letters = 2 + round % 3;
    std::string text(1 + random() % 3000, 'a');
    const std::size_t run = 1 + random() % 64;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (random() % run == 0) text[i] = static_cast<char>('a' + random() % letters);
    }
    const std::size_t length = 1 + random() % 600;
    const std::size_t start = random() % text.size();
    std::string needle = text.substr(start, length);
    if (round % 2 == 1) needle[random() % needle.size()] = static_cast<char>('a' + random() % letters);
    ByteCounts counts = countBytes(text);
    if (round % 4 == 3) counts = {};
    if (round % 8 == 5) counts['a'] = 0;
    const TextSearch search(needle, counts);
    const std::size_t from = random() % (text.size() + 1);
    ASSERT_EQ(search.find(text, from), std::string_view(text).find(needle, from))
        << "round " << round << ": " << needle.size() << " bytes in " << text.size() << " from " << from;
  }
}

}  // namespace
}  // namespace lumakor
