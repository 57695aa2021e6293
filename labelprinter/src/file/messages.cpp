/*
 * Builds the worded errors for reading and saving, so that a caller picks the case and passes only
 * the limit, paths or system error it has. Paths enter the text through shown, as UTF-8. Some
 * errors also carry an error code, either the one passed in or one fixed here for the case.
 */
#include "messages.hpp"

#include <string>

#include "labelprinter/path_text.hpp"

namespace labelprinter::file_messages {
namespace {

// A relative path with no folder part means the working folder.
std::string shown(const std::filesystem::path& path) { return path.empty() ? "." : path_to_utf8(path); }

// Comparing with std::errc matches by meaning, so a Windows access-denied code counts as well as
// EACCES. A full disk gives false, and cannot_create_in then adds no advice.
bool refuses_new_files(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

}  // namespace

FileError not_regular() { return FileError("not a regular file"); }

// The number is the limit, not the file's size; read_regular_file still accepts a file of exactly
// max_bytes.
FileError larger_than(std::size_t max_bytes) {
  return FileError("larger than " + std::to_string(max_bytes) + " bytes");
}

FileError replaced_while_opened() { return FileError("the file was replaced while it was opened"); }

FileError target_is_folder(const std::filesystem::path& target) {
  return FileError(shown(target) + " is a folder", std::make_error_code(std::errc::is_a_directory));
}

FileError target_not_regular(const std::filesystem::path& target) {
  return FileError(shown(target) + " is not a regular file");
}

FileError target_read_only(const std::filesystem::path& target) {
  return FileError(shown(target) + " is read-only; save it under another name",
                   std::make_error_code(std::errc::permission_denied));
}

FileError cannot_create_in(const std::filesystem::path& folder, const std::error_code& error) {
  std::string text = "cannot create a file in " + shown(folder) + ": " + error.message();
  // An empty folder with EACCES gives "cannot create a file in .: Permission denied; save it in
  // another folder" on Linux.
  if (refuses_new_files(error)) text += "; save it in another folder";
  return FileError(std::move(text), error);
}

FileError untrusted_link(const std::filesystem::path& link, const std::filesystem::path& folder) {
  return FileError(
      shown(link) + " is a link another user made in the shared folder " + shown(folder) + "; it is not followed",
      std::make_error_code(std::errc::permission_denied));
}

FileError cannot_replace(const std::filesystem::path& target, const std::error_code& error) {
  return FileError("cannot replace " + shown(target) + ": " + error.message(), error);
}

}  // namespace labelprinter::file_messages
