/*
 * Checks the UTF-8 decoder Utf8Scalars and the encoder append_utf8 against literal byte strings.
 * The scalars helper drains a range into a vector, so a decoding case is a plain comparison that
 * also shows where decoding resumes after bad input. Iterator offsets are tested apart from the
 * decoded values.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tovira {
namespace {

// The result owns its values, but the range only views the text, which must outlive this call.
std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  for (char32_t c : Utf8Scalars(text)) out.push_back(c);
  return out;
}

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8Scalars, DecodesWellFormedTextOfEveryLength) {
  // Sequences of 1, 2, 3, 4 and again 1 byte stand side by side, so a wrong step after one spoils
  // the next.
  EXPECT_EQ(scalars("a\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80z"),
            (std::vector<char32_t>{U'a', U'\u00E9', U'\u2028', U'\U0001F600', U'z'}));
  EXPECT_TRUE(scalars("").empty());
}

TEST(Utf8Scalars, MalformedSequencesBecomeReplacementAndDecodingResumes) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> expected;
  };
  // The number of replacements matters. E2 80 could still begin a valid sequence, so the cut-off
  // pair gives one. E0 80 cannot, so E0, 80 and AF give one each.
  const Case cases[] = {
      {"\x80x", {R, U'x'}},                          // stray continuation byte
      {"\xC0\xAFx", {R, R, U'x'}},                   // overlong '/'
      {"\xE0\x80\xAF", {R, R, R}},                   // overlong three-byte form
      {"\xED\xA0\x80", {R, R, R}},                   // surrogate U+D800
      {"\xF4\x90\x80\x80", {R, R, R, R}},            // above U+10FFFF
      {"\xE2\x80", {R}},                             // truncated at the end
      {"\xE2\x80x", {R, U'x'}},                      // truncated before ASCII
      {"\xF0\x9F\x98", {R}},                         // truncated four-byte form
      {"\xFF\xFE", {R, R}},                          // bytes that never occur
      {std::string("a\0b", 3), {U'a', U'\0', U'b'}}, // NUL is a scalar like any other
  };
  for (const Case& c : cases) EXPECT_EQ(scalars(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

TEST(Utf8Scalars, IteratorReportsByteOffsets) {
  // The literal is split because a hex escape takes every hex digit after it: \xA9a would be one
  // escape.
  const std::string_view text = "\xC3\xA9" "a\xE2\x82\xAC";
  std::vector<std::size_t> offsets;
  const Utf8Scalars range(text);
  for (auto it = range.begin(); it != range.end(); ++it) offsets.push_back(it.offset());
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 2, 3}));
}

// Every length boundary, and what no UTF-8 text may hold becoming U+FFFD.
TEST(AppendUtf8, EncodesScalarValuesAndReplacesWhatIsNotOne) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {U'\0', std::string(1, '\0')}, {U'\x7F', "\x7F"},         {U'\x80', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},       {U'\u0800', "\xE0\xA0\x80"}, {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"}, {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
      {char32_t(0xD800), "\xEF\xBF\xBD"}, {char32_t(0x110000), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // The leading x shows that append_utf8 adds to the string and does not replace it.
    std::string out = "x";
    append_utf8(out, c.c);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << std::uint32_t(c.c);
  }
}

}  // namespace
}  // namespace tovira
