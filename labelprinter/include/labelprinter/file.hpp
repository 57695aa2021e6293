// Reading a file the user named, safely: only a regular file is read, only up
// to a size limit, and opening it never blocks (a named pipe or a device in
// its place fails at once instead of stalling or filling memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/error.hpp"

namespace labelprinter {

// The whole content of `path`. Fails with a Transport error carrying the
// system's text (e.g. "No such file or directory", "Is a directory"), "not a
// regular file" for pipes, devices and sockets (also behind a symbolic link),
// or "larger than N bytes" when the file holds more than `max_bytes`. The
// type is checked before the file is opened (opening a device can act), and
// the open reaches only the file checked.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path,
                                                                   std::size_t max_bytes);

// Replaces the content of `path` all at once: the bytes go to a new file
// (".tovira-" and six letters) in the target's folder, are flushed to the
// disk, and the file is renamed over the target, whose folder is then flushed
// too (on Windows the move writes through), so a crash, a full disk or a
// failed write leaves the old content whole, and success is durable.
//  - A symbolic link is followed to its final file, which is replaced in its
//    own folder; the links stay links.
//  - An existing file keeps its mode and owner; a new one gets 0666 less the
//    umask.
//  - Where the folder takes no new file (permissions, read-only) but the
//    file exists, or where its owner cannot be kept, the file is written over
//    in place (write, truncate, fsync): no longer all-or-nothing, but saved.
// Errors are Transport errors: "cannot create a file in FOLDER: REASON",
// "cannot write FILE: REASON", else the system's text. On failure nothing is
// left behind. Folders are not created. Can take long on a slow disk.
[[nodiscard]] Result<void> write_file_atomically(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> bytes);
[[nodiscard]] Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text);

// A path from UTF-8 text, and a path as UTF-8 text, alike on every platform.
// On Windows std::filesystem reads and writes narrow strings in a code page
// instead, garbling or throwing on names such as "Dvořák"; text for a user
// and names a user typed go through these. Never throw: on Windows, bytes that
// are not UTF-8 (or a name holding an unpaired surrogate) come out with
// U+FFFD in their place. On POSIX both are the identity on the bytes.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view utf8);
[[nodiscard]] std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace labelprinter
