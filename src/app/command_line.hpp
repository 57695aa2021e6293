// The program's command line: --help and --version answer on standard output
// and end the program before any window or display is touched; no arguments
// open the window. Pure text in, text out, so it is tested without a display.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tovira {

enum class StartAction { open_window, show_help, show_version };

// args: the arguments after the program's name. The error is one line for
// standard error, without the trailing newline.
[[nodiscard]] std::expected<StartAction, std::string> parse_command_line(std::span<const std::string_view> args);

std::string help_text();
std::string version_text();

}  // namespace tovira
