// What each platform's source (file_posix.cpp, file_win.cpp) provides to the
// code both share.
#pragma once

#include <cstddef>
#include <filesystem>

#include "descriptor.hpp"
#include "labelprinter/file_error.hpp"

namespace labelprinter::file_platform {

// `path` opened for reading, once checked to be a regular file of at most
// `max_bytes` bytes. The check comes before the open, as opening a device or
// a pipe can act, and the open reaches only the file checked.
[[nodiscard]] FileResult<Descriptor> open_regular(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace labelprinter::file_platform
