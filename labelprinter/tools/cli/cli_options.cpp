/*
 * Turns the command-line arguments into a Command or a one-line error message, and holds the help
 * and version texts. The first argument picks the command; print has a parser of its own for
 * options and the image, while list and scan are handled on the spot. Nothing is printed or opened
 * here: help and version requests come back as Commands, and errors travel as the unexpected
 * value. The limits in the help text are written out by hand, so they have to be changed together
 * with the checks in the parser.
 */
#include "cli_options.hpp"

#include <charconv>
#include <optional>

#include "labelprinter/path_text.hpp"
#include "labelprinter/print_task.hpp"

namespace labelprinter::cli {

namespace {

// --help and --version answer wherever they appear, before anything is opened.
const Command kVersion{.kind = Command::Kind::Version, .print = {}, .first = false};

// A whole decimal number in [low, high], nothing else.
std::optional<std::uint32_t> parse_number(std::string_view text, std::uint32_t low, std::uint32_t high) {
  std::uint32_t value = 0;
  const auto* end = text.data() + text.size();
  // from_chars skips no spaces and takes no plus sign, and a minus sign is refused for an unsigned
  // type. A number too large for 32 bits comes back as an error in `ec`.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // `ptr` has to reach the end, so "3x" is refused although it starts with a number. Leading zeros
  // pass: "007" is 7.
  if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

// The three named sizes have types of their own and must be matched first, or "50x30" would turn
// into a custom size.
std::optional<LabelSize> parse_label(std::string_view text) {
  if (text == "50x30") return LabelSize::Size50x30{};
  if (text == "40x30") return LabelSize::Size40x30{};
  if (text == "25x25") return LabelSize::Size25x25{};
  // Splits at the first x: "60x40" gives 60 and 40, while "60x40x2" fails because "40x2" is not a
  // whole number. An empty side, as in "x40", fails too.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  // Anything beyond a metre is a typing error, not a label.
  auto width = parse_number(text.substr(0, x), 1, 1000);
  auto height = parse_number(text.substr(x + 1), 1, 1000);
  if (!width || !height) return std::nullopt;
  return LabelSize::Custom{.width_mm = *width, .height_mm = *height};
}

// The quotes keep an empty value visible, as in: invalid value for --address: ''.
std::unexpected<std::string> bad_value(std::string_view option, std::string_view value) {
  return std::unexpected("invalid value for " + std::string(option) + ": '" + std::string(value) + "'");
}

// Reads from left to right, with the image allowed before, between or after the options. The first
// error, help or version request ends the parsing. A repeated option overwrites the earlier value,
// but a second image is an error.
std::expected<Command, std::string> parse_print(std::span<const std::string_view> args) {
  Command command;
  command.kind = Command::Kind::Print;
  PrintArguments& print = command.print;
  bool have_image = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help and version are tested before the general "--" case, which would demand a value after
    // them.
    if (arg == "--help" || arg == "-h") return Command{};
    if (arg == "--version") return kVersion;
    if (arg.starts_with("--")) {
      // This comes before the name is checked, so an unknown option at the very end is reported as
      // missing its value, and one followed by something as unknown.
      if (i + 1 >= args.size()) return std::unexpected("missing value for " + std::string(arg));
      // Moves the index past the value, so the loop does not take it for an image. The next
      // argument is used whatever it looks like, even if it starts with dashes.
      const std::string_view value = args[++i];
      if (arg == "--address") {
        if (value.empty()) return bad_value(arg, value);
        print.address = std::string(value);
      } else if (arg == "--label") {
        auto label = parse_label(value);
        if (!label) return bad_value(arg, value);
        print.label = *label;
      } else if (arg == "--density") {
        auto density = parse_number(value, 1, 5);
        if (!density) return bad_value(arg, value);
        // The range check has already limited the number to 5, so the narrowing cast loses
        // nothing; the same holds for the label type and the threshold.
        print.density = static_cast<std::uint8_t>(*density);
      } else if (arg == "--copies") {
        auto copies = parse_number(value, 1, kMaxCopies);
        if (!copies) return bad_value(arg, value);
        print.copies = static_cast<std::uint16_t>(*copies);
      } else if (arg == "--label-type") {
        auto type = parse_number(value, 1, 255);
        if (!type) return bad_value(arg, value);
        print.label_type = static_cast<std::uint8_t>(*type);
      } else if (arg == "--threshold") {
        // Zero is allowed here, unlike in the other numeric options. Gray values below the
        // threshold print, so 0 prints nothing.
        auto threshold = parse_number(value, 0, 255);
        if (!threshold) return bad_value(arg, value);
        print.threshold = static_cast<std::uint8_t>(*threshold);
      } else {
        return std::unexpected("unknown option " + std::string(arg));
      }
      continue;
    }
    // Whatever does not start with two dashes ends up here, including an argument with a single
    // dash other than -h.
    if (have_image) return std::unexpected("more than one image given");
    print.image = path_from_utf8(arg);
    have_image = true;
  }
  // A flag records the image instead of a test for an empty path, so an empty argument still
  // counts as one given.
  if (!have_image) return std::unexpected(std::string("no image given"));
  return command;
}

}  // namespace

// Expects the arguments without the program's own name, since the first one is taken as the
// command.
std::expected<Command, std::string> parse_command_line(std::span<const std::string_view> args) {
  // front() and subspan(1) below need at least one element.
  if (args.empty()) return std::unexpected(std::string("no command given"));
  const std::string_view name = args.front();
  const auto rest = args.subspan(1);
  if (name == "--help" || name == "-h" || name == "help") return Command{};
  if (name == "--version") return kVersion;
  if (name == "list" || name == "scan") {
    Command command;
    command.kind = name == "list" ? Command::Kind::List : Command::Kind::Scan;
    for (const std::string_view arg : rest) {
      if (arg == "--help" || arg == "-h") return Command{};
      if (arg == "--version") return kVersion;
      // A second --first fails this test and falls through to the error, as does --first after
      // list.
      if (name == "scan" && arg == "--first" && !command.first) {
        command.first = true;
        continue;
      }
      return std::unexpected(name == "scan" ? "scan takes only --first" : "list takes no arguments");
    }
    return command;
  }
  if (name == "print") return parse_print(rest);
  return std::unexpected("unknown command " + std::string(name));
}

// Ports as the platform names them; the Windows build has no Bluetooth LE
// to scan.
#ifdef _WIN32
constexpr const char* kExamples =
    "  labelprinter print label.png\n"
    "  labelprinter print --address usb:COM3 --label 40x30 --copies 2 label.png\n"
    "  labelprinter list\n";
#else
constexpr const char* kExamples =
    "  labelprinter print label.png\n"
    "  labelprinter print --address usb:/dev/ttyACM0 --label 40x30 --copies 2 label.png\n"
    "  labelprinter scan --first\n";
#endif

// Kept apart from the full help, which begins with this same text, so the short form can be shown
// alone.
std::string synopsis_text() {
  return "usage: labelprinter list\n"
         "       labelprinter scan [--first]\n"
         "       labelprinter print [options] IMAGE.png\n"
         "       labelprinter --version\n";
}

std::string usage_text() {
  return synopsis_text() +
         "\n"
         "  list    serial ports, one per line: port name, a tab, its description\n"
         "  scan    nearby Bluetooth LE printers, each as soon as it is heard (3 s):\n"
         "          address, a tab, name; --first stops at the first one\n"
         "  print   print a PNG image, shrunk to fit the label and centred\n"
         "\n"
         "print options:\n"
         "  --address ADDRESS   auto (the only printer on USB; default), usb:PORT,\n"
         "                      ble:ID or a bare Bluetooth LE ID\n"
         "  --label SIZE        50x30 (default), 40x30, 25x25 or WxH in millimetres\n"
         "  --density N         1 to 5 (default 3)\n"
         "  --copies N          1 to 99 (default 1), printed as one job\n"
         "  --label-type N      1 to 255 (default 1)\n"
         "  --threshold N       gray values below N print (0 to 255, default 128)\n"
         "  --help              show this text\n"
         "  --version           show the tool's name and version\n"
         "\n"
         "examples:\n" +
         std::string(kExamples) +
         "\n"
         "exit status:\n"
         "  0     done\n"
         "  1     the job failed; one line on standard error, \"error: \" and the port\n"
         "        or file it concerns, says why\n"
         "  2     usage error: unknown command or option, or an invalid value\n"
         "  130   interrupted: Ctrl-C during a job stops it, the printer is told\n"
         "        to end the job, and the tool exits\n";
}

// The literals are joined at compile time, so LABELPRINTER_VERSION has to be defined as a quoted
// string.
std::string version_text() { return "labelprinter " LABELPRINTER_VERSION "\n"; }

}  // namespace labelprinter::cli
