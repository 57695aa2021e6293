#include "text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovira {
namespace {

TEST(SplitLines, LineEndingsAsTheFormUsesThem) {
  using Lines = std::vector<std::string_view>;
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\rb", {"a\rb"}},          // lone CR stays
      {"a\r\r\nb", {"a\r", "b"}},  // only the CR right before LF belongs to the ending
      {"a\n\n", {"a", ""}},
      {"\r", {"\r"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace tovira
