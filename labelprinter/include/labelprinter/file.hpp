// Reading a file the user named, safely: only a regular file is read, only up
// to a size limit, and opening it never blocks (a named pipe or a device in
// its place fails at once instead of stalling or filling memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/error.hpp"

namespace labelprinter {

// The whole content of `path`. Fails with a Transport error carrying the
// system's text (e.g. "No such file or directory", "Is a directory"), "not a
// regular file" for pipes, devices and sockets (also behind a symbolic link),
// or "larger than N bytes" when the file holds more than `max_bytes`.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path,
                                                                   std::size_t max_bytes);

// A path from UTF-8 text, and a path as UTF-8 text, alike on every platform.
// On Windows std::filesystem reads and writes narrow strings in a code page
// instead, garbling or throwing on names such as "Dvořák"; text for a user
// and names a user typed go through these. Never throw: on Windows, bytes that
// are not UTF-8 (or a name holding an unpaired surrogate) come out with
// U+FFFD in their place. On POSIX both are the identity on the bytes.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view utf8);
[[nodiscard]] std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace labelprinter
