// The printer that last printed successfully, remembered between runs in
// "last-printer.txt" inside the configuration directory, together with the
// label size it printed on: the size is that of the roll in the printer, so
// it belongs with the printer. Best effort both ways: nothing here reports a
// failure.
//
// The file: the address on the first line; then, when a size is known, a line
// "label: WxH" in millimetres ("label: 50x30"). A file of older versions
// holds the address alone, without a line end, and still reads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "label/label.hpp"

namespace tovira {

inline constexpr std::string_view kConfigDirName = "tovira-qr";
inline constexpr std::string_view kMemoryFileName = "last-printer.txt";
// A printer address is short; a longer file is not one of ours.
inline constexpr std::size_t kMaxMemoryFileBytes = 4096;

// Looks up an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);

// "tovira-qr" inside the first that applies: XDG_CONFIG_HOME, APPDATA,
// HOME + "/.config" (each only when set, not empty and valid UTF-8), the
// system's temporary directory. Does not create anything.
std::filesystem::path config_dir(const EnvLookup& env = process_env);

struct RememberedPrinter {
  std::string address;               // empty: nothing remembered
  std::optional<LabelPreset> preset;  // the label size of its last job, when known

  friend bool operator==(const RememberedPrinter&, const RememberedPrinter&) = default;
};

// The remembered printer. The address is the first line trimmed of white
// space at both ends; the size is read from a "label:" line naming one of
// the five sizes, other lines are ignored. Nothing at all (no address and no
// size) when the file is missing, unreadable, not a regular file (a folder,
// a device, a named pipe, also behind a link), longer than
// kMaxMemoryFileBytes, not valid UTF-8 or has a blank first line. Never blocks.
RememberedPrinter read_remembered_printer(const std::filesystem::path& dir = config_dir());
// read_remembered_printer(dir).address.
std::string read_last_printer(const std::filesystem::path& dir = config_dir());

// Remembers `printer`. Creates `dir` with its parents and replaces the file
// atomically (flushed to disk first), so a failed or interrupted write leaves
// the previous memory intact. Errors are ignored; no temporary file is left
// behind. Waits for the disk: not for the user-interface thread.
void write_remembered_printer(const RememberedPrinter& printer, const std::filesystem::path& dir = config_dir());
// Remembers an address without a label size (written as is, no line end).
void write_last_printer(std::string_view address, const std::filesystem::path& dir = config_dir());

// "50x30", "40x30", "50x70", "40x40", "25x25": the size as the file names it.
std::string label_size_key(LabelPreset preset);
std::optional<LabelPreset> label_size_from_key(std::string_view key);

}  // namespace tovira
