// The program's command line. Without arguments it opens the window; the
// commands work on record files (docs/record-format.md) and open no window:
//
//   tovira-qr [--help | --version]
//   tovira-qr link RECORD
//   tovira-qr export RECORD (--qr | --sticker | --label SIZE) [--out FILE]
//   tovira-qr print [options] RECORD...
//
// Parsing is pure, so it is tested without a display or a file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "export/export_image.hpp"
#include "label/label.hpp"

namespace tovira::cli {

struct OpenWindow {
  friend bool operator==(const OpenWindow&, const OpenWindow&) = default;
};
struct ShowHelp {
  friend bool operator==(const ShowHelp&, const ShowHelp&) = default;
};
struct ShowVersion {
  friend bool operator==(const ShowVersion&, const ShowVersion&) = default;
};

// The record's mailto: link on standard output.
struct LinkCommand {
  std::filesystem::path record;
  friend bool operator==(const LinkCommand&, const LinkCommand&) = default;
};

// One PNG file, as the window's "Save" panel writes it.
struct ExportCommand {
  std::filesystem::path record;
  ExportedImage image = ExportedImage::QrCode;
  LabelPreset preset = LabelPreset::Mm50x30;  // with ExportedImage::Label
  // Absent: the name the window's save dialog proposes, in the current folder.
  std::optional<std::filesystem::path> out;
  friend bool operator==(const ExportCommand&, const ExportCommand&) = default;
};

inline constexpr std::uint8_t kDefaultDensity = 3;
inline constexpr std::uint8_t kMaxDensity = 5;

// One print job per record, in the order given, on the same printer.
struct PrintCommand {
  std::vector<std::filesystem::path> records;  // at least one
  // "auto" (the only printer on USB), "usb:" + port, "ble:" + id, or a bare
  // Bluetooth LE id, read as the labelprinter tool reads it.
  std::string address = "auto";
  LabelPreset preset = LabelPreset::Mm50x30;
  std::uint16_t copies = 1;                 // 1..kMaxCopies, per record
  std::uint8_t density = kDefaultDensity;  // 1..kMaxDensity
  friend bool operator==(const PrintCommand&, const PrintCommand&) = default;
};

using Command = std::variant<OpenWindow, ShowHelp, ShowVersion, LinkCommand, ExportCommand, PrintCommand>;

// A command line that cannot be run, as the one line standard error shows,
// without its line end: "tovira-qr: unknown option '--x'; try 'tovira-qr --help'".
struct UsageError {
  std::string message;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

// args: the arguments after the program's name, in UTF-8. --help and
// --version answer wherever they appear (help first), but only once every
// other argument has been found good, so a typo never slips through behind
// them.
[[nodiscard]] std::expected<Command, UsageError> parse_command_line(std::span<const std::string_view> args);

// A label size as the command line spells it, the preset's millimetres:
// "50x30", "40x30", "50x70", "40x40", "25x25"; nothing for any other text.
[[nodiscard]] std::optional<LabelPreset> parse_label_size(std::string_view text);
// The spelling parse_label_size reads: "50x30" ... "25x25".
[[nodiscard]] std::string label_size_spelling(LabelPreset preset);

// --help: the usage lines, the commands, the options, examples and exit
// statuses, within 80 columns.
std::string help_text();
// --version: "Tovira QR 1.3.0".
std::string version_text();

}  // namespace tovira::cli
