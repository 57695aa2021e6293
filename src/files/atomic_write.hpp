// Replacing a file's content all at once.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace tovira {

// Writes `bytes` to a new temporary file in the target's folder, flushes it to
// the disk (fsync) and renames it over `target`, so a crash, a full disk or a
// failed write leaves the previous content intact and whole. On failure the
// temporary file is removed and the system's error comes back. Does not
// create folders. The fsync can take long on a slow disk: call it off the
// user-interface thread where that matters.
[[nodiscard]] std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                                         std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                                         std::string_view text);

}  // namespace tovira
