// The printer that last printed successfully, remembered between runs in
// "last-printer.txt" inside the configuration directory. Best effort both
// ways: nothing here reports a failure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The remembered address, trimmed of white space at both ends; empty when the
// file is missing, unreadable, not a regular file (a folder, a device, a
// named pipe, also behind a link), longer than kMaxMemoryFileBytes, not valid
// UTF-8 or blank. Never blocks.
std::string read_memory(const std::filesystem::path& dir = config_dir());

// Remembers `address` (written as is, no line end). Creates `dir` with its
// parents and replaces the file atomically (flushed to disk first), so a
// failed or interrupted write leaves the previous memory intact. Errors are
// ignored; no temporary file is left behind. Waits for the disk: not for the
// user-interface thread.
void write_memory(std::string_view address, const std::filesystem::path& dir = config_dir());

}  // namespace tovira
