// Reading a small file that only this program writes, safely whatever has
// taken its place.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace tovira {

// The content of `path` when it is (or links to) a regular file of at most
// `max_bytes`. Opening never blocks, so a named pipe fails at once; a folder
// fails with EISDIR, a device, pipe or socket with ENODEV, a longer file with
// EFBIG, anything else with the system's error.
[[nodiscard]] std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                                            std::size_t max_bytes);

}  // namespace tovira
