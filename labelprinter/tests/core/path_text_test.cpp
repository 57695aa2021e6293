// Paths to and from UTF-8 text: names beyond ASCII survive on every platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelprinter/path_text.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

TEST(PathText, NamesBeyondAsciiRoundTrip) {
  struct Case {
    std::string utf8;
    fs::path expected;  // built from char8_t, which every platform reads as UTF-8
  };
  const std::vector<Case> cases = {
      {"label.png", fs::path(u8"label.png")},
      {"Zoë Dvořák.png", fs::path(u8"Zoë Dvořák.png")},
      {"C:\\Users\\Łucja\\AppData\\Roaming", fs::path(u8"C:\\Users\\Łucja\\AppData\\Roaming")},
      {"labels/花子/🥜.png", fs::path(u8"labels/花子/🥜.png")},  // a surrogate pair in UTF-16
      {"", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const fs::path path = path_from_utf8(c.utf8);
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(path_to_utf8(path), c.utf8);
  }
  EXPECT_EQ(path_to_utf8(path_from_utf8("Dvořák.PNG").extension()), ".PNG");
}

TEST(PathText, BytesThatAreNotUtf8NeverThrow) {
  const std::string invalid = "bad\xff\xfe.png";
#ifdef _WIN32
  // Windows names are UTF-16: what does not decode becomes U+FFFD.
  EXPECT_EQ(path_to_utf8(path_from_utf8(invalid)), "bad\xEF\xBF\xBD\xEF\xBF\xBD.png");
  const fs::path lone_surrogate(std::wstring{L'a', wchar_t(0xD800), L'b'});
  EXPECT_EQ(path_to_utf8(lone_surrogate), "a\xEF\xBF\xBD" "b");
#else
  // POSIX names are bytes, kept as they are.
  EXPECT_EQ(path_to_utf8(path_from_utf8(invalid)), invalid);
#endif
}

}  // namespace
}  // namespace labelprinter
