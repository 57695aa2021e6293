// Paths as UTF-8 text, alike on every platform. On Windows std::filesystem
// reads and writes narrow strings in a code page instead, garbling or
// throwing on names such as "Dvořák"; text for a user and names a user typed
// go through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace labelprinter {

// Never throw: on Windows, bytes that are not UTF-8 (or a name holding an
// unpaired surrogate) come out with U+FFFD in their place. On POSIX both are
// the identity on the bytes.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view utf8);
[[nodiscard]] std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace labelprinter
