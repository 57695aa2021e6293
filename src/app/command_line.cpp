/*
 * Sorts the arguments into a StartAction or a one-line error and builds the help and version
 * texts. Nothing here prints or exits: every result goes back to the caller as a value.
 */
#include "app/command_line.hpp"

#include "tovira/version.hpp"

namespace tovira {

namespace {

constexpr std::string_view kProgram = "tovira-qr";

// For "unknown option" and -x the result is: tovira-qr: unknown option '-x'; try 'tovira-qr
// --help'.
std::unexpected<std::string> usage_error(std::string_view what, std::string_view arg) {
  return std::unexpected(std::string(kProgram) + ": " + std::string(what) + " '" + std::string(arg) + "'; try '" +
                         std::string(kProgram) + " --help'");
}

}  // namespace

std::expected<StartAction, std::string> parse_command_line(std::span<const std::string_view> args) {
  bool help = false;
  bool version = false;
  // Every argument is checked, so a typo never slips through behind --help.
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h")
      help = true;
    else if (arg == "--version")
      version = true;
    else if (arg.starts_with('-'))
      return usage_error("unknown option", arg);
    else
      return usage_error("unexpected argument", arg);
  }
  // Help wins when both options are given, whatever their order. An empty argument list sets
  // neither flag and opens the window, while an empty string as an argument has already been
  // rejected as unexpected.
  if (help) return StartAction::show_help;
  if (version) return StartAction::show_version;
  return StartAction::open_window;
}

std::string help_text() {
  return "usage: tovira-qr [--help | --version]\n"
         "\n"
         "Tovira QR turns a child's emergency details into a QR code that carries a\n"
         "mailto: link, saves it as PNG images and prints it on labels. Without\n"
         "options it opens its window.\n"
         "\n"
         "  -h, --help   show this text and exit\n"
         "  --version    show the version and exit\n";
}

std::string version_text() { return "Tovira QR " + std::string(kVersion) + "\n"; }

}  // namespace tovira
