/*
 * Turns the program's arguments into one Command to carry out, or into a UsageError with a line
 * ready to show. The first argument picks the parser for link, export or print, which reads the
 * rest from left to right and stops at the first fault. Requests for help or the version are only
 * noted on the way and answered after that pass, ahead of the checks for something missing. The
 * parsers only read text: record and output names become paths without the files being looked at.
 */
#include "cli/command.hpp"

#include <charconv>

#include "labelprinter/path_text.hpp"
#include "labelprinter/print_task.hpp"

namespace tovira::cli {
namespace {

constexpr std::string_view kProgram = "tovira-qr";

// Returns std::unexpected rather than a full std::expected, so the same call can fail a parser and
// value_of alike. "link needs a record file" becomes "tovira-qr: link needs a record file; try
// 'tovira-qr --help'".
std::unexpected<UsageError> usage_error(std::string_view what) {
  return std::unexpected(
      UsageError{std::string(kProgram) + ": " + std::string(what) + "; try '" + std::string(kProgram) + " --help'"});
}

// "what 'arg'", the argument quoted so that an empty one shows.
std::unexpected<UsageError> usage_error(std::string_view what, std::string_view arg) {
  return usage_error(std::string(what) + " '" + std::string(arg) + "'");
}

std::unexpected<UsageError> bad_value(std::string_view option, std::string_view value) {
  return usage_error("invalid value for " + std::string(option), value);
}

// A whole decimal number in [low, high], nothing else.
std::optional<std::uint32_t> parse_number(std::string_view text, std::uint32_t low, std::uint32_t high) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // std::from_chars skips no blanks and takes no plus sign, and for an unsigned type no minus
  // either. "12x" stops with ptr before end, and a number too large for 32 bits sets ec, so both
  // are refused.
  if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

// --help and --version seen among a command's arguments; they win once the
// rest has been read without fault.
struct Answers {
  bool help = false;
  bool version = false;

  bool take(std::string_view arg) {
    // The assignment is also the return value: it sets the flag and tells the caller that the
    // argument is used up.
    if (arg == "--help" || arg == "-h") return help = true;
    if (arg == "--version") return version = true;
    return false;
  }
  std::optional<Command> command() const {
    // With both flags set help wins, whichever came first.
    if (help) return ShowHelp{};
    if (version) return ShowVersion{};
    return std::nullopt;
  }
};

// The arguments of one command: its options with their values, and the
// other arguments (the records) in order.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

  bool done() const { return next_ >= args_.size(); }
  // Call only while done() is false; the index is not checked here.
  std::string_view take() { return args_[next_++]; }
  // The value after option `option`, or the error for its absence.
  std::expected<std::string_view, UsageError> value_of(std::string_view option) {
    if (done()) return usage_error("missing value for " + std::string(option));
    // Whatever follows is the value, even with a leading '-': "--out --qr" names a file "--qr" and
    // chooses no image.
    return take();
  }

 private:
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
};

// A record whose name starts with '-' is given as "./-name".
bool is_option(std::string_view arg) { return arg.starts_with('-'); }

std::expected<Command, UsageError> parse_link(std::span<const std::string_view> args) {
  Answers answers;
  std::optional<LinkCommand> link;
  for (const std::string_view arg : args) {
    if (answers.take(arg)) continue;
    if (is_option(arg)) return usage_error("unknown option", arg);
    if (link) return usage_error("link takes one record, not also", arg);
    link = LinkCommand{labelprinter::path_from_utf8(arg)};
  }
  // Comes after the loop, so an unknown option beside --help is still an error, and before the
  // check below, so "link --help" needs no record.
  if (auto answer = answers.command()) return *answer;
  if (!link) return usage_error("link needs a record file");
  return *link;
}

std::expected<Command, UsageError> parse_export(std::span<const std::string_view> args) {
  Answers answers;
  ExportCommand command;
  bool have_record = false;
  std::optional<std::string_view> kind;  // the option that chose the image
  ArgumentReader reader(args);
  while (!reader.done()) {
    const std::string_view arg = reader.take();
    if (answers.take(arg)) continue;
    if (arg == "--qr" || arg == "--sticker" || arg == "--label") {
      // Repeating the same option is refused too, since kind remembers only that one was given.
      if (kind) return usage_error("export takes one of --qr, --sticker and --label, not both " + std::string(*kind) +
                                   " and " + std::string(arg));
      kind = arg;
      if (arg == "--qr") command.image = ExportedImage::QrCode;
      if (arg == "--sticker") command.image = ExportedImage::Sticker;
      if (arg == "--label") {
        const auto value = reader.value_of(arg);
        if (!value) return std::unexpected(value.error());
        const auto preset = parse_label_size(*value);
        if (!preset) return bad_value(arg, *value);
        command.image = ExportedImage::Label;
        command.preset = *preset;
      }
    } else if (arg == "--out") {
      const auto value = reader.value_of(arg);
      if (!value) return std::unexpected(value.error());
      if (value->empty()) return bad_value(arg, *value);
      command.out = labelprinter::path_from_utf8(*value);
    } else if (is_option(arg)) {
      return usage_error("unknown option", arg);
    } else {
      if (have_record) return usage_error("export takes one record, not also", arg);
      command.record = labelprinter::path_from_utf8(arg);
      have_record = true;
    }
  }
  if (auto answer = answers.command()) return *answer;
  if (!have_record) return usage_error("export needs a record file");
  if (!kind) return usage_error("export needs one of --qr, --sticker and --label SIZE");
  return command;
}

std::expected<Command, UsageError> parse_print(std::span<const std::string_view> args) {
  Answers answers;
  PrintCommand command;
  ArgumentReader reader(args);
  while (!reader.done()) {
    const std::string_view arg = reader.take();
    if (answers.take(arg)) continue;
    if (!is_option(arg)) {
      command.records.push_back(labelprinter::path_from_utf8(arg));
      continue;
    }
    // Names are checked before a value is read, so an unknown option at the end is not reported as
    // a missing value. The last branch below takes whatever is left as --density, so an option
    // added to this list needs its own branch.
    if (arg != "--address" && arg != "--label" && arg != "--copies" && arg != "--density")
      return usage_error("unknown option", arg);
    const auto value = reader.value_of(arg);
    if (!value) return std::unexpected(value.error());
    if (arg == "--address") {
      if (value->empty()) return bad_value(arg, *value);
      command.address = std::string(*value);
    } else if (arg == "--label") {
      const auto preset = parse_label_size(*value);
      if (!preset) return bad_value(arg, *value);
      command.preset = *preset;
    } else if (arg == "--copies") {
      const auto copies = parse_number(*value, 1, labelprinter::kMaxCopies);
      if (!copies) return bad_value(arg, *value);
      // The range was checked on the 32-bit number; narrowing first would turn 65537 into 1.
      command.copies = static_cast<std::uint16_t>(*copies);
    } else {
      const auto density = parse_number(*value, 1, kMaxDensity);
      if (!density) return bad_value(arg, *value);
      command.density = static_cast<std::uint8_t>(*density);
    }
  }
  if (auto answer = answers.command()) return *answer;
  if (command.records.empty()) return usage_error("print needs at least one record file");
  return command;
}

}  // namespace

// Expects the arguments without the program's own name. A command must come first: "--help link"
// ends as unknown command 'link'.
std::expected<Command, UsageError> parse_command_line(std::span<const std::string_view> args) {
  if (!args.empty()) {
    const std::string_view name = args.front();
    const auto rest = args.subspan(1);
    if (name == "link") return parse_link(rest);
    if (name == "export") return parse_export(rest);
    if (name == "print") return parse_print(rest);
  }
  Answers answers;
  for (const std::string_view arg : args) {
    if (answers.take(arg)) continue;
    if (is_option(arg)) return usage_error("unknown option", arg);
    return usage_error("unknown command", arg);
  }
  if (auto answer = answers.command()) return *answer;
  // Reached only with no arguments, as each one either fails in the loop or sets an answer.
  return OpenWindow{};
}

// The text must equal a preset's spelling exactly, so a capital X or an added space gives nothing.
std::optional<LabelPreset> parse_label_size(std::string_view text) {
  for (const LabelPreset preset : kAllLabelPresets)
    if (text == label_size_spelling(preset)) return preset;
  return std::nullopt;
}

// Width comes first. parse_label_size compares against this text, so changing it changes what
// --label accepts.
std::string label_size_spelling(LabelPreset preset) {
  const auto [width, height] = label_millimetres(preset);
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace tovira::cli
