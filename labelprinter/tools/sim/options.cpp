/*
 * Turns the simulator's arguments into a ProgramOptions, or into a one-line error at the first
 * argument it cannot accept. One loop matches each name; options with a value pull it from the
 * next argument through the value lambda, which moves the loop index on, and numbers go through
 * parse_number, which rejects instead of clamping. Options left out keep the defaults of
 * ProgramOptions, and a repeated option overwrites its earlier value. One setting depends on
 * another and is settled after the loop.
 */
#include "sim/options.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

namespace labelprinter::sim {
namespace {

// Reads the whole text as an unsigned number in the given base and yields nothing if it is empty,
// has a sign or trailing characters, or does not fit Int. For uint8_t in base 10, 255 is accepted
// and 256 is not.
template <class Int>
std::optional<Int> parse_number(std::string_view text, int base) {
  // from_chars takes no 0x prefix: it would read the 0 of 0x1200 and stop at the x. A bare 0x
  // leaves an empty text, which is rejected below.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // The value is parsed in 64 bits so that this check comes before the narrowing cast; without it
  // 300 would become 44 in a uint8_t.
  if (value > std::numeric_limits<Int>::max()) return std::nullopt;
  return static_cast<Int>(value);
}

}  // namespace

// The same text serves --help and usage errors. The defaults it states are literals, not read from
// SimConfig, so a changed default has to be changed here too.
std::string usage_text() {
  return "usage: labelprinter-sim [options]\n"
         "Simulates a model 0x1200 label printer on a pseudo-terminal. The first line on\n"
         "standard output is the terminal's path; then one line \"page N WxH PATH\" per\n"
         "printed page. Protocol violations go to standard error and make the exit status 1;\n"
         "a job left without print end after its page size is one, reported when the next\n"
         "host connects or the simulator exits.\n"
         "Answers are sent only while a host has the port open; hosts may come and go.\n"
         "\n"
         "  --out DIR               save printed pages as DIR/page-N.png\n"
         "  --connect-result N      result byte of the connect answer (default 1; 3 = V3)\n"
         "  --firmware MAJOR.MINOR  firmware in the status-data answer (default 2.4);\n"
         "                          implies --connect-result 3 unless that is given\n"
         "  --model-id HEX          model id answered to the model query (default 1200)\n"
         "  --status-polls N        each copy is printed after N more status polls (default 1)\n"
         "  --stall-after N         stop counting copies once N are out (a jam)\n"
         "  --garbage               junk bytes between answer frames\n"
         "  --split                 every answer frame in two writes with a pause\n"
         "  --heartbeat-noise       an unsolicited heartbeat answer before every answer\n"
         "  --late-ms MS            hold every answer back MS milliseconds\n"
         "  --silent-after N        answer only the first N frames\n"
         "  --silent-to HEX         never answer this command code\n"
         "  --hangup-after-rows K   close the terminal after K row packets and exit\n"
         "  --exit-on-eof           exit when standard input reaches end of file\n"
         "  --help                  show this text\n";
}

std::expected<ProgramOptions, std::string> parse_options(std::span<const std::string_view> args) {
  ProgramOptions options;
  bool connect_result_given = false;
  bool firmware_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto name = args[i];
    // Takes the next argument, whatever it looks like, and steps i so the loop does not read it
    // again as an option. Call it once per option: a second call would consume another argument.
    auto value = [&]() -> std::expected<std::string_view, std::string> {
      if (i + 1 >= args.size()) return std::unexpected("option " + std::string(name) + " needs a value");
      return args[++i];
    };
    auto bad = [&](std::string_view text) {
      return std::unexpected("invalid value for " + std::string(name) + ": " + std::string(text));
    };
    // Parsing goes on after --help, so a bad argument later in the line still yields an error
    // instead of the help.
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--garbage") {
      options.config.faults.garbage = true;
    } else if (name == "--split") {
      options.config.faults.split = true;
    } else if (name == "--heartbeat-noise") {
      options.config.faults.heartbeat_noise = true;
    } else if (name == "--exit-on-eof") {
      options.exit_on_stdin_eof = true;
    } else if (name == "--out") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      if (text->empty()) return bad(*text);
      options.out_dir = std::filesystem::path(*text);
    } else if (name == "--connect-result") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint8_t>(*text, 10);
      if (!number) return bad(*text);
      options.config.connect_result = *number;
      connect_result_given = true;
    } else if (name == "--firmware") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      // Split at the first dot, so 2.4 gives 2 and 4; 2.4.1 leaves 4.1 as the minor part, which
      // parse_number rejects.
      const auto dot = text->find('.');
      if (dot == std::string_view::npos) return bad(*text);
      auto major = parse_number<std::uint8_t>(text->substr(0, dot), 10);
      auto minor = parse_number<std::uint8_t>(text->substr(dot + 1), 10);
      if (!major || !minor) return bad(*text);
      options.config.firmware_major = *major;
      options.config.firmware_minor = *minor;
      firmware_given = true;
    } else if (name == "--model-id") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      // Base 16 with or without the prefix: 1200 and 0x1200 both give 4608.
      auto number = parse_number<std::uint16_t>(*text, 16);
      if (!number) return bad(*text);
      options.config.model_id = *number;
    } else if (name == "--status-polls") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint32_t>(*text, 10);
      // Zero is refused here, while --stall-after, --silent-after and --hangup-after-rows accept
      // it.
      if (!number || *number == 0) return bad(*text);
      options.config.status_polls = *number;
    } else if (name == "--stall-after") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint32_t>(*text, 10);
      if (!number) return bad(*text);
      options.config.stall_after_copies = *number;
    } else if (name == "--late-ms") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint32_t>(*text, 10);
      if (!number) return bad(*text);
      options.config.faults.late = std::chrono::milliseconds{*number};
    } else if (name == "--silent-after") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint64_t>(*text, 10);
      if (!number) return bad(*text);
      options.config.silent_after = *number;
    } else if (name == "--silent-to") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint8_t>(*text, 16);
      if (!number) return bad(*text);
      options.config.silent_to = *number;
    } else if (name == "--hangup-after-rows") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto number = parse_number<std::uint64_t>(*text, 10);
      if (!number) return bad(*text);
      options.config.hangup_after_rows = *number;
    } else {
      return std::unexpected("unknown option " + std::string(name));
    }
  }
  // Decided after the loop so the order of the two options does not matter: --firmware 2.4 alone
  // gives 3, while --connect-result 1 on either side of it keeps 1.
  if (firmware_given && !connect_result_given) options.config.connect_result = 3;
  return options;
}

}  // namespace labelprinter::sim
