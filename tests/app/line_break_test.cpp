// Where a line too wide for the window's shaped text is broken.
#include <gtest/gtest.h>

#include <string>

#include "app/line_break.hpp"

namespace tovira {
namespace {

TEST(LineBreak, AfterTheLastSpaceWithinTheShareOrElseBetweenClusters) {
  const struct {
    const char* text;
    float fraction;
    std::string first;  // the text before the break
  } cases[] = {
      {"ab cd ef", 0.75f, "ab cd "},
      {"ab cd ef", 0.5f, "ab "},
      {"ab  cd", 0.9f, "ab  "},                          // the spaces stay with the first line
      {"ab cd", 0.3f, "a"},                              // no space within the share
      {"山田花子", 0.5f, "山田"},                        // no spaces: between characters
      {"e\u0301e\u0301", 0.5f, "e\u0301"},               // never between a letter and its mark
      {"ab\u00a0cd", 0.9f, "ab\u00a0c"},                 // not at a no-break space
      {"ليلى حداد تحب القراءة", 0.5f, "ليلى حداد "},  // logical order, right to left or not
      {"ab", 0.0f, "a"},                                 // both sides keep something
      {"ab", 1.0f, "a"},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(text.substr(0, ui::line_break_offset(text, c.fraction)), c.first) << c.text << " at " << c.fraction;
  }
}

TEST(LineBreak, AnUnbreakableLineIsLeftWhole) {
  for (const char* text : {"", "a", "👨‍👩‍👧", "e\u0301"})
    EXPECT_EQ(ui::line_break_offset(text, 0.5f), std::string(text).size()) << text;
}

}  // namespace
}  // namespace tovira
