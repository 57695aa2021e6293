#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fonts/unicode_text.hpp"

namespace tovira::fonts {
namespace {

std::string hex(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) out += std::to_string(static_cast<std::uint32_t>(c)) + " ";
  return out;
}

TEST(Nfc, ComposesWhereAComposedFormExists) {
  struct Case {
    std::u32string_view text, composed;
  };
  const Case cases[] = {
      {U"Zoe\u0301", U"Zo\u00E9"},
      {U"NGUYE\u0302\u0303N", U"NGUY\u1EC4N"},          // Vietnamese: two marks, one letter
      {U"a\u0302\u0323", U"\u1EAD"},                      // marks in the wrong order are put right first
      {U"\u1100\u1161\u11A8", U"\uAC01"},                 // Hangul jamo to a syllable
      {U"\u212B", U"\u00C5"},                             // a singleton (angstrom) to its letter
      {U"q\u0301", U"q\u0301"},                           // no composed form: left as it is
      {U"\u0915\u093C", U"\u0915\u093C"},                 // composition exclusion: stays decomposed
      {U"\u0958", U"\u0915\u093C"},                       // ... and the excluded form decomposes
      {U"e\u0301\u0301", U"\u00E9\u0301"},                // the second acute is blocked
      {U"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(nfc(c.text)), hex(c.composed)) << hex(c.text);
}

std::vector<std::u32string> clusters(std::u32string_view text) {
  std::vector<std::u32string> out;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = grapheme_cluster_end(text, start);
    EXPECT_GT(end, start);
    out.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return out;
}

TEST(GraphemeClusters, WhatAReaderSeesAsOneCharacter) {
  struct Case {
    std::u32string_view text;
    std::vector<std::u32string> clusters;
  };
  const Case cases[] = {
      {U"e\u0301x", {U"e\u0301", U"x"}},
      {U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {U"\U0001F468\u200D\U0001F469\u200D\U0001F467", U"!"}},
      {U"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", {U"\U0001F1EF\U0001F1F5", U"\U0001F1EB\U0001F1F7"}},  // two flags
      {U"\U0001F44D\U0001F3FD", {U"\U0001F44D\U0001F3FD"}},                                                // skin tone
      {U"1\uFE0F\u20E3", {U"1\uFE0F\u20E3"}},                                                              // keycap
      {U"\u0905\u0928\u0928\u094D\u092F\u093E", {U"\u0905", U"\u0928", U"\u0928\u094D\u092F\u093E"}},      // अनन्या
      {U"\u0C30\u0C46\u0C21\u0C4D\u0C21\u0C3F", {U"\u0C30\u0C46", U"\u0C21\u0C4D\u0C21\u0C3F"}},           // రెడ్డి
      {U"\u1100\u1161\u11A8\uAC00", {U"\u1100\u1161\u11A8", U"\uAC00"}},
      {U"a\u200Db", {U"a\u200D", U"b"}},  // a joiner between letters joins no cluster after it
      {U"\r\n\u0301", {U"\r\n", U"\u0301"}},
      {U"\u0600\u0661", {U"\u0600\u0661"}},  // a prepended number sign
  };
  for (const Case& c : cases) EXPECT_EQ(clusters(c.text), c.clusters) << hex(c.text);
}

TEST(Scripts, ScriptsAndEmojiClusters) {
  EXPECT_EQ(script_of(U'山'), script_tag("Hani"));
  EXPECT_EQ(script_of(U'ل'), script_tag("Arab"));
  EXPECT_EQ(script_of(U','), kScriptCommon);
  EXPECT_EQ(script_of(U'\u0301'), kScriptInherited);
  EXPECT_TRUE(is_emoji_cluster(U"\U0001F95C"));
  EXPECT_TRUE(is_emoji_cluster(U"\U0001F1EF\U0001F1F5"));
  EXPECT_TRUE(is_emoji_cluster(U"\u2764\uFE0F"));
  EXPECT_FALSE(is_emoji_cluster(U"\u2764"));  // text presentation by default
  EXPECT_FALSE(is_emoji_cluster(U"#"));
  EXPECT_FALSE(is_emoji_cluster(U"\u00E9"));
}

TEST(FontClusters, CommonAndInheritedCharactersTakeTheirNeighboursScript) {
  struct Case {
    std::u32string_view text;
    std::vector<ScriptTag> scripts;  // one per cluster
  };
  const ScriptTag han = script_tag("Hani"), latin = script_tag("Latn"), hebrew = script_tag("Hebr");
  const Case cases[] = {
      {U"山、田", {han, han, han}},                       // punctuation between kanji asks for a Han face
      {U"(山)", {han, han, han}},                         // at the start: the first script after it
      {U"Ana נ", {latin, latin, latin, latin, hebrew}},
      {U"Zoë🥜!", {latin, latin, latin, kScriptEmoji, latin}},
      {U"12", {kScriptCommon, kScriptCommon}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptTag> scripts;
    std::size_t end = 0;
    for (const TextCluster& cluster : font_clusters(c.text)) {
      EXPECT_EQ(cluster.start, end);
      end = cluster.end;
      scripts.push_back(cluster.script);
    }
    EXPECT_EQ(end, c.text.size());
    EXPECT_EQ(scripts, c.scripts) << hex(c.text);
  }
}

}  // namespace
}  // namespace tovira::fonts
