/*
 * Checks which start action or error the command line gives, and that the help text agrees with
 * the parser. The first test compares whole results, error wording included, so a reworded message
 * must be changed here too. The second runs each option through the parser and looks it up in the
 * help.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tovira {
namespace {

TEST(CommandLine, ParsesOptionsAndRefusesAnythingElse) {
  struct Case {
    std::vector<std::string_view> args;
    std::expected<StartAction, std::string> want;
  };
  // Wrapped in std::unexpected so that a row can hold either a start action or a message in the
  // same field.
  const auto error = [](std::string text) { return std::unexpected(std::move(text)); };
  const Case cases[] = {
      {{}, StartAction::open_window},
      {{"--help"}, StartAction::show_help},
      {{"-h"}, StartAction::show_help},
      {{"--version"}, StartAction::show_version},
      // Help says more than the version, whichever comes first.
      {{"--version", "--help"}, StartAction::show_help},
      {{"--help", "--version"}, StartAction::show_help},
      {{"--x"}, error("tovira-qr: unknown option '--x'; try 'tovira-qr --help'")},
      // A bad option is reported even behind --help.
      {{"--help", "--x"}, error("tovira-qr: unknown option '--x'; try 'tovira-qr --help'")},
      {{"--Version"}, error("tovira-qr: unknown option '--Version'; try 'tovira-qr --help'")},
      {{"--help=yes"}, error("tovira-qr: unknown option '--help=yes'; try 'tovira-qr --help'")},
      {{"-"}, error("tovira-qr: unknown option '-'; try 'tovira-qr --help'")},
      {{"child.txt"}, error("tovira-qr: unexpected argument 'child.txt'; try 'tovira-qr --help'")},
      {{""}, error("tovira-qr: unexpected argument ''; try 'tovira-qr --help'")},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep an empty argument visible in a failure message: {""} prints as [], no
    // arguments as nothing.
    for (const std::string_view arg : c.args) joined.append("[").append(arg).append("]");
    EXPECT_EQ(parse_command_line(c.args), c.want) << joined;
  }
}

TEST(CommandLine, HelpNamesEveryOptionWithinEightyColumns) {
  const std::string help = help_text();
  for (const std::string_view option : {"--help", "-h", "--version"}) {
    const std::vector<std::string_view> args{option};
    ASSERT_TRUE(parse_command_line(args).has_value()) << option;
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  std::istringstream lines(help);
  // std::getline drops the line feed, so the limit of 80 counts only the line's own bytes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_TRUE(help.starts_with("usage: tovira-qr "));
  EXPECT_TRUE(help.ends_with("\n"));
}

}  // namespace
}  // namespace tovira
