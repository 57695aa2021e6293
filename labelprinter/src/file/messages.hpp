// The file library's texts, one place for both platforms.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "labelprinter/file_error.hpp"

namespace labelprinter::file_messages {

// Reading.
[[nodiscard]] FileError not_regular();
[[nodiscard]] FileError larger_than(std::size_t max_bytes);
[[nodiscard]] FileError replaced_while_opened();

// Saving.
[[nodiscard]] FileError target_is_folder(const std::filesystem::path& target);
[[nodiscard]] FileError target_not_regular(const std::filesystem::path& target);
[[nodiscard]] FileError target_read_only(const std::filesystem::path& target);
// Chooses the wording by the error: a folder that refuses new files gets the
// advice to save elsewhere.
[[nodiscard]] FileError cannot_create_in(const std::filesystem::path& folder, const std::error_code& error);
[[nodiscard]] FileError untrusted_link(const std::filesystem::path& link, const std::filesystem::path& folder);
[[nodiscard]] FileError cannot_replace(const std::filesystem::path& target, const std::error_code& error);

}  // namespace labelprinter::file_messages
