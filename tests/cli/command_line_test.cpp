// The command line as parsed, without a display or a file: every command,
// option and refusal, and the help text that lists them.
#include "cli/command.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tovira::cli {
namespace {

// Holds the whole message, so the program name and the closing hint are compared along with the
// reason. The std::unexpected converts to the expected in Case::want, which lets a row hold either
// a command or a refusal.
std::unexpected<UsageError> error(std::string text) { return std::unexpected(UsageError{std::move(text)}); }

// Brackets each argument so that an empty one still shows when a row fails: "print" followed by ""
// becomes "[print][]".
std::string joined(const std::vector<std::string_view>& args) {
  std::string text;
  for (const std::string_view arg : args) text.append("[").append(arg).append("]");
  return text;
}

// One row: the arguments without the program name, since an empty list means the window, and the
// result wanted. The views do not own their text, so a row needs string literals or strings that
// outlive the table.
struct Case {
  std::vector<std::string_view> args;
  std::expected<Command, UsageError> want;
};

// Compares whole results, so a row fails on any field that differs and not just on the wrong kind
// of command. EXPECT rather than ASSERT lets the remaining rows run after a failure.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(parse_command_line(c.args), c.want) << joined(c.args);
}

// The rows fix an order of precedence: an unknown argument beats help, and help beats the version.
// The first character sorts an unknown argument: "-" alone counts as an option, while an empty
// argument counts as a command. Names are matched with their case, so "--Version" and "Link" are
// refused.
TEST(CommandLine, WindowHelpAndVersion) {
  check({
      {{}, OpenWindow{}},
      {{"--help"}, ShowHelp{}},
      {{"-h"}, ShowHelp{}},
      {{"--version"}, ShowVersion{}},
      // Help says more than the version, whichever comes first.
      {{"--version", "--help"}, ShowHelp{}},
      {{"--help", "--version"}, ShowHelp{}},
      {{"--x"}, error("tovira-qr: unknown option '--x'; try 'tovira-qr --help'")},
      // A bad argument is reported even behind --help.
      {{"--help", "--x"}, error("tovira-qr: unknown option '--x'; try 'tovira-qr --help'")},
      {{"--Version"}, error("tovira-qr: unknown option '--Version'; try 'tovira-qr --help'")},
      {{"--help=yes"}, error("tovira-qr: unknown option '--help=yes'; try 'tovira-qr --help'")},
      {{"-"}, error("tovira-qr: unknown option '-'; try 'tovira-qr --help'")},
      // A record without a command, or a command after an option.
      {{"child.txt"}, error("tovira-qr: unknown command 'child.txt'; try 'tovira-qr --help'")},
      {{"--help", "link"}, error("tovira-qr: unknown command 'link'; try 'tovira-qr --help'")},
      {{"Link", "a.txt"}, error("tovira-qr: unknown command 'Link'; try 'tovira-qr --help'")},
      {{""}, error("tovira-qr: unknown command ''; try 'tovira-qr --help'")},
  });
}

// A request for help or the version also excuses a missing record: "link" alone is an error, but
// "link --version" shows the version. Options belong to their command, so --out, which export
// accepts, is unknown here.
TEST(CommandLine, Link) {
  check({
      {{"link", "ana.txt"}, LinkCommand{"ana.txt"}},
      {{"link", "ana.txt", "--help"}, ShowHelp{}},
      {{"link", "--version", "ana.txt"}, ShowVersion{}},
      {{"link"}, error("tovira-qr: link needs a record file; try 'tovira-qr --help'")},
      {{"link", "--version"}, ShowVersion{}},
      {{"link", "a.txt", "b.txt"}, error("tovira-qr: link takes one record, not also 'b.txt'; try 'tovira-qr --help'")},
      {{"link", "--out", "a.txt"}, error("tovira-qr: unknown option '--out'; try 'tovira-qr --help'")},
      {{"link", "a.txt", "--help", "-x"}, error("tovira-qr: unknown option '-x'; try 'tovira-qr --help'")},
  });
}

// An option that takes a value consumes the next argument whatever it looks like, so in "--label
// --help" the second word is a bad size and not a request for help. Exactly one picture must be
// chosen, and naming the same one twice is refused like naming two different ones.
TEST(CommandLine, Export) {
  // Builds the command wanted for a label of ana.txt. Without a second argument the output path
  // stays empty, which is what the parser must give when --out is absent.
  const auto label = [](LabelPreset preset, std::optional<std::filesystem::path> out = std::nullopt) {
    return ExportCommand{"ana.txt", ExportedImage::Label, preset, std::move(out)};
  };
  // The --qr and --sticker rows still name a preset because equality covers that field too: it
  // must stay at 50x30 when no size was given.
  check({
      {{"export", "ana.txt", "--qr"}, ExportCommand{"ana.txt", ExportedImage::QrCode, LabelPreset::Mm50x30, {}}},
      {{"export", "--sticker", "ana.txt"}, ExportCommand{"ana.txt", ExportedImage::Sticker, LabelPreset::Mm50x30, {}}},
      {{"export", "ana.txt", "--label", "50x30"}, label(LabelPreset::Mm50x30)},
      {{"export", "ana.txt", "--label", "40x30"}, label(LabelPreset::Mm40x30)},
      {{"export", "ana.txt", "--label", "50x70"}, label(LabelPreset::Mm50x70)},
      {{"export", "ana.txt", "--label", "40x40"}, label(LabelPreset::Mm40x40)},
      {{"export", "ana.txt", "--label", "25x25"}, label(LabelPreset::Mm25x25QrOnly)},
      {{"export", "--out", "bag.png", "ana.txt", "--label", "40x40"}, label(LabelPreset::Mm40x40, "bag.png")},
      {{"export", "ana.txt", "--label", "--help"},
       error("tovira-qr: invalid value for --label '--help'; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--qr", "--help"}, ShowHelp{}},
      {{"export", "ana.txt"}, error("tovira-qr: export needs one of --qr, --sticker and --label SIZE; try 'tovira-qr --help'")},
      {{"export", "--qr"}, error("tovira-qr: export needs a record file; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--qr", "--sticker"},
       error("tovira-qr: export takes one of --qr, --sticker and --label, not both --qr and --sticker; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--qr", "--qr"},
       error("tovira-qr: export takes one of --qr, --sticker and --label, not both --qr and --qr; try 'tovira-qr --help'")},
      {{"export", "a.txt", "b.txt", "--qr"}, error("tovira-qr: export takes one record, not also 'b.txt'; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--label"}, error("tovira-qr: missing value for --label; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--qr", "--out"}, error("tovira-qr: missing value for --out; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--qr", "--out", ""}, error("tovira-qr: invalid value for --out ''; try 'tovira-qr --help'")},
      // Only the five sizes, spelt as the labelprinter tool spells sizes.
      {{"export", "ana.txt", "--label", "60x30"}, error("tovira-qr: invalid value for --label '60x30'; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--label", "50X30"}, error("tovira-qr: invalid value for --label '50X30'; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--label", "50x30mm"},
       error("tovira-qr: invalid value for --label '50x30mm'; try 'tovira-qr --help'")},
      {{"export", "ana.txt", "--png"}, error("tovira-qr: unknown option '--png'; try 'tovira-qr --help'")},
  });
}

// The bounds are tested from both sides: copies 1 and 99 pass while 0 and 100 fail, and density 1
// and 5 pass while 6 fails. A number must fill its whole argument, so "2x" is refused, and so is
// an empty value.
TEST(CommandLine, Print) {
  // Sets the records alone and leaves the other fields at PrintCommand's own defaults. The plain
  // "print a.txt" row therefore checks that the parser does not disturb an option that was not
  // given.
  const auto print = [](std::vector<std::filesystem::path> records) {
    PrintCommand command;
    command.records = std::move(records);
    return command;
  };
  // Wanted from a line that puts --address between b.txt and c.txt: options may interrupt the
  // records, which keep the order they were typed in.
  PrintCommand everything = print({"a.txt", "b.txt", "c.txt"});
  everything.address = "usb:/dev/ttyACM0";
  everything.preset = LabelPreset::Mm40x40;
  everything.copies = 99;
  everything.density = 5;
  // The lowest copies and density, wanted from a line where every option comes before the record.
  // The address contains colons and must arrive uncut.
  PrintCommand lowest = print({"a.txt"});
  lowest.address = "ble:C0:11:22:33:44:55";
  lowest.copies = 1;
  lowest.density = 1;
  // In the row with only "--copies 2", the 2 belongs to the option and must not be taken for a
  // record, so the record is still reported missing.
  check({
      {{"print", "a.txt"}, print({"a.txt"})},
      {{"print", "a.txt", "b.txt", "--address", "usb:/dev/ttyACM0", "c.txt", "--label", "40x40", "--copies", "99",
        "--density", "5"},
       everything},
      {{"print", "--density", "1", "--copies", "1", "--address", "ble:C0:11:22:33:44:55", "a.txt"}, lowest},
      {{"print", "a.txt", "--help"}, ShowHelp{}},
      {{"print"}, error("tovira-qr: print needs at least one record file; try 'tovira-qr --help'")},
      {{"print", "--copies", "2"}, error("tovira-qr: print needs at least one record file; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--copies", "0"}, error("tovira-qr: invalid value for --copies '0'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--copies", "100"}, error("tovira-qr: invalid value for --copies '100'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--copies", "2x"}, error("tovira-qr: invalid value for --copies '2x'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--copies", "-1"}, error("tovira-qr: invalid value for --copies '-1'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--density", "6"}, error("tovira-qr: invalid value for --density '6'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--density", ""}, error("tovira-qr: invalid value for --density ''; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--address", ""}, error("tovira-qr: invalid value for --address ''; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--label", "60x30"}, error("tovira-qr: invalid value for --label '60x30'; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--address"}, error("tovira-qr: missing value for --address; try 'tovira-qr --help'")},
      {{"print", "a.txt", "--qr"}, error("tovira-qr: unknown option '--qr'; try 'tovira-qr --help'")},
  });
}

// Ties three functions together for each preset: the size in millimetres, its spelling, and the
// parser that reads the spelling back. Two presets with the same spelling would fail here, since
// the parser could return only one of them.
TEST(CommandLine, LabelSizesReadBackTheirOwnSpelling) {
  for (const LabelPreset preset : kAllLabelPresets) {
    const auto [width, height] = label_millimetres(preset);
    // Width comes first, so a label 50 mm wide and 30 mm high is spelt "50x30".
    const std::string spelling = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_EQ(label_size_spelling(preset), spelling);
    EXPECT_EQ(parse_label_size(spelling), preset) << spelling;
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndSizeWithinEightyColumns) {
  const std::string help = help_text();
  for (const std::string_view option :
       {"--help", "-h", "--version", "--qr", "--sticker", "--label", "--out", "--address", "--copies", "--density"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Walks the preset list instead of repeating the sizes, so a preset added to kAllLabelPresets
  // must also appear in the help.
  for (const LabelPreset preset : kAllLabelPresets)
    EXPECT_NE(help.find(label_size_spelling(preset)), std::string::npos) << label_size_spelling(preset);
  std::istringstream lines(help);
  // getline drops the line break, so the limit is 80 without it. size() counts bytes, so a
  // character outside ASCII uses up more than one of them.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_TRUE(help.starts_with("usage: tovira-qr "));
  EXPECT_TRUE(help.ends_with("\n"));
}

}  // namespace
}  // namespace tovira::cli
