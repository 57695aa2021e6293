// Command-line options of labelprinter-sim. Parsing is pure so it can be
// tested without starting the program.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/sim_config.hpp"

namespace labelprinter::sim {

struct ProgramOptions {
  SimConfig config;
  // Where finished pages are saved as page-1.png, page-2.png, ...; unset:
  // pages are reported but not saved.
  std::optional<std::filesystem::path> out_dir;
  bool exit_on_stdin_eof = false;
  bool help = false;
};

// args excludes the program name. Errors are one line for standard error.
std::expected<ProgramOptions, std::string> parse_options(std::span<const std::string_view> args);

std::string usage_text();

}  // namespace labelprinter::sim
