// The command line of the `labelprinter` tool.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "labelprinter/encoding.hpp"

namespace labelprinter::cli {

struct PrintArguments {
  // "auto" (the only printer on USB), "usb:" + port, "ble:" + id, or a bare
  // Bluetooth LE id.
  std::string address = "auto";
  LabelSize label = LabelSize::Size50x30{};
  std::uint8_t density = 3;      // 1..5
  std::uint16_t copies = 1;      // 1..kMaxCopies (99)
  std::uint8_t label_type = 1;   // 1..255
  std::uint8_t threshold = 128;  // gray values below it print
  std::filesystem::path image;
};

struct Command {
  enum class Kind : std::uint8_t { Help, Version, List, Scan, Print };
  Kind kind = Kind::Help;
  PrintArguments print;  // Print only
  bool first = false;    // Scan only: stop at the first printer found
};

// The arguments after the program name. A usage error is a one-line reason.
std::expected<Command, std::string> parse_command_line(std::span<const std::string_view> args);

std::string synopsis_text();  // the usage lines alone, shown after a usage error
std::string usage_text();     // --help: usage, examples and exit statuses
std::string version_text();   // --version: "labelprinter 1.0.0"

}  // namespace labelprinter::cli
