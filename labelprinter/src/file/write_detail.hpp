// The writer with its temporary file chosen, for the tests: a named
// temporary is what file systems without unnamed files get, and the tests
// reach that path on any file system through this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "labelprinter/file_error.hpp"

namespace labelprinter::file_detail {

enum class Temporary {
  Unnamed,  // O_TMPFILE where the file system has it, else Named
  Named,    // ".tovira-" and six letters or digits, from the start
};

[[nodiscard]] FileResult<void> write_file_atomically(const std::filesystem::path& path,
                                                     std::span<const std::uint8_t> bytes, Temporary temporary);

}  // namespace labelprinter::file_detail
