// The names the save dialogs propose: safe on every platform, lower case,
// with fallbacks when the child's name leaves nothing usable.
#include "export/file_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tovira {
namespace {

TEST(FileNameStem, NamesMadeSafe) {
  const struct {
    const char* name;
    const char* stem;
  } cases[] = {
      {"Mia", "mia"},
      {"  Mia  ", "mia"},
      {"Mary Jane", "mary-jane"},
      {"Mary \t - Jane", "mary-jane"},
      {"J.R.", "j-r"},
      {"Zoë", "zoë"},
      {"ZOË ŁUCJA", "zoë-łucja"},
      {"Ärzte Ĳ İ Ÿ", "ärzte-ĳ-i-ÿ"},
      {"ΑΘΗΝΆ", "αθηνά"},
      {"ЁЛКА Юля", "ёлка-юля"},
      {"さくら", "さくら"},
      {"Mia 🥜", "mia-🥜"},
      {"a<b>c:d\"e/f\\g|h?i*j", "a-b-c-d-e-f-g-h-i-j"},
      {"Mia_Rose", "mia_rose"},
      {"Mi\u200Ba\u202E\uFEFF", "mia"},  // invisible and reordering marks
      {"Mi\x01\x7F"
       "a\xFF",
       "mia"},         // controls, malformed UTF-8
      {"CON", "con"},  // a device name only on its own, see below
      {"nul.txt", "nul-txt"},
      {"...", ""},
      {"", ""},
      {" \t\n", ""},
      {"<>:\"/\\|?*", ""},
      {"\u200B\uFEFF", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name_stem(c.name), c.stem) << c.name;
}

TEST(FileNameStem, LongNamesCutBetweenCharacters) {
  EXPECT_EQ(file_name_stem(std::string(60, 'a')), std::string(kMaxFileStemBytes, 'a'));
  // 39 bytes of ASCII, then a two-byte letter that does not fit.
  std::string name(39, 'a');
  name += "\u00EB\u00EB";
  EXPECT_EQ(file_name_stem(name), std::string(39, 'a'));
  // A separator is not left dangling at the cut.
  name.assign(40, 'a');
  name += " b";
  EXPECT_EQ(file_name_stem(name), std::string(40, 'a'));
}

TEST(ProposedFileName, EveryKindWithAndWithoutAName) {
  const struct {
    SavedFile file;
    const char* child;
    LabelPreset preset;
    const char* name;
  } cases[] = {
      {SavedFile::QrCode, "Mia", LabelPreset::Mm50x30, "mia-qr.png"},
      {SavedFile::Sticker, "Mia", LabelPreset::Mm50x30, "mia-sticker.png"},
      {SavedFile::Label, "Mia", LabelPreset::Mm50x30, "mia-label-50x30.png"},
      {SavedFile::Label, "Mia", LabelPreset::Mm25x25QrOnly, "mia-label-25x25.png"},
      {SavedFile::Label, "Mia", LabelPreset::Mm50x70, "mia-label-50x70.png"},
      {SavedFile::Record, "Mia", LabelPreset::Mm50x30, "mia-record.txt"},
      {SavedFile::QrCode, "", LabelPreset::Mm50x30, "tovira-qr.png"},
      {SavedFile::Sticker, "???", LabelPreset::Mm50x30, "tovira-sticker.png"},
      {SavedFile::Label, " ", LabelPreset::Mm40x40, "tovira-m2-label.png"},
      {SavedFile::Record, "", LabelPreset::Mm50x30, "tovira-record.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(proposed_file_name(c.file, c.child, c.preset), c.name) << c.child;
}

// Whatever the name, the proposal is one Windows accepts: no reserved
// character, no device name before the extension, no dot or space at the end.
TEST(ProposedFileName, SafeForWindowsWhateverTheName) {
  constexpr std::array reserved_devices{"con", "prn", "aux", "nul", "com1", "com9", "lpt1", "lpt9"};
  const char* names[] = {"CON", "con.png", "Nul", "COM1", "lpt9.", "aux ", "prn\t", " . ", "a/b", "..\\..\\x"};
  for (const char* name : names) {
    for (const SavedFile file : {SavedFile::QrCode, SavedFile::Sticker, SavedFile::Label, SavedFile::Record}) {
      const std::string proposed = proposed_file_name(file, name);
      SCOPED_TRACE(proposed);
      EXPECT_EQ(proposed.find_first_of("<>:\"/\\|?*"), std::string::npos);
      EXPECT_EQ(std::count(proposed.begin(), proposed.end(), '.'), 1);
      const std::string before_dot = proposed.substr(0, proposed.find('.'));
      EXPECT_EQ(std::find(reserved_devices.begin(), reserved_devices.end(), before_dot), reserved_devices.end());
      EXPECT_NE(before_dot.back(), ' ');
      EXPECT_TRUE(std::none_of(proposed.begin(), proposed.end(), [](char c) { return std::isupper(c); }));
    }
  }
}

}  // namespace
}  // namespace tovira
