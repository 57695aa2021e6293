/*
 * Checks is_white_space over the whole code point range, then trim and is_blank on UTF-8 strings
 * that include malformed bytes. The string cases tie the two functions together: a text is blank
 * exactly when trimming leaves nothing.
 */
#include "text/white_space.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tovira {
namespace {

TEST(WhiteSpace, ExactlyTheTwentyFiveWhiteSpaceCodePoints) {
  int count = 0;
  // The total rules out extras that the samples below would miss. The 16 listed there plus U+2001
  // to U+2009 make 25.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += is_white_space(c) ? 1 : 0;
  EXPECT_EQ(count, 25);
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A',
                     U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  // Look-alikes that are not white space.
  for (char32_t c : {U'\u200B', U'\u180E', U'\uFEFF', U'\u2060', U'\u001C'})
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(WhiteSpace, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // Some literals are split so that a following letter such as A is not read as part of the hex
  // escape.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  Ana  ", "Ana"},
      {"\xC2\xA0" "Ana\xC2\xA0", "Ana"},                    // U+00A0
      {"\xE3\x80\x80" "Lee" "\xE3\x80\x80", "Lee"},         // U+3000
      {"\xE2\x80\xA8" "x y\xE2\x80\xA8", "x y"},            // U+2028, inner space kept
      {"\xE2\x80\x8B" "zw", "\xE2\x80\x8B" "zw"},           // U+200B is not white space
      {"Zo\xC3\xAB ", "Zo\xC3\xAB"},
      {" \xFF ", "\xFF"},                                   // malformed byte kept, not a crash
      {" \xE3\x80", "\xE3\x80"},                            // truncated sequence kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.text), c.trimmed) << testing::PrintToString(c.text);
    EXPECT_EQ(is_blank(c.text), c.trimmed.empty()) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace tovira
