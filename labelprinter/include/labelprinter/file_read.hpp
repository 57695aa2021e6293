// Reading a file the user named, safely: only a regular file is read, only up
// to a size limit, and opening it never blocks (a named pipe or a device in
// its place fails at once instead of stalling or filling memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "labelprinter/file_error.hpp"

namespace labelprinter {

// The whole content of `path`, at most `max_bytes` bytes. Fails with the
// system's text (e.g. "No such file or directory", "Is a directory"), "not a
// regular file" for pipes, devices and sockets (also behind a symbolic link),
// or "larger than N bytes" when the file holds more than `max_bytes`. The
// type is checked before the file is opened (opening a device can act), and
// the open reaches only the file checked.
[[nodiscard]] FileResult<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path,
                                                                      std::size_t max_bytes);

}  // namespace labelprinter
