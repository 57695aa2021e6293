// The file library on Windows: the checked open for reading, saving through
// a temporary file held open until it is moved over the target, and paths as
// UTF-16 converted from and to UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cwctype>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "temporary_name.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;
namespace msg = file_messages;

std::error_code windows_error(DWORD code = ::GetLastError()) {
  return {static_cast<int>(code), std::system_category()};
}

bool is_reserved_device_name(std::wstring name) {
  // "COM5.png" and "nul .txt" are devices too: what counts is the name before
  // the first dot, trailing spaces ignored.
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  static constexpr std::wstring_view kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::ranges::find(kPlain, name) != std::end(kPlain)) return true;
  if (name.size() != 4 || !(name.starts_with(L"COM") || name.starts_with(L"LPT"))) return false;
  const wchar_t digit = name[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
}

// "\\.\COM5", "\\?\GLOBALROOT\...", "\\.\pipe\x": the device namespace.
// "\\?\C:\..." and "\\?\UNC\..." are plain long paths to files.
bool names_a_device(const fs::path& path) {
  std::wstring text = path.native();
  std::ranges::replace(text, L'/', L'\\');
  if (text.starts_with(L"\\\\.\\")) return true;
  if (text.starts_with(L"\\\\?\\")) {
    const std::wstring rest = text.substr(4);
    const bool drive = rest.size() >= 2 && std::iswalpha(rest[0]) && rest[1] == L':';
    const bool unc = rest.size() >= 4 && _wcsnicmp(rest.c_str(), L"UNC\\", 4) == 0;
    if (!drive && !unc) return true;
  }
  return is_reserved_device_name(path.filename().native());
}

}  // namespace

// ---------------------------------------------------------------- reading

// Opening can act (a serial line rises, a pipe's server sees a client), so
// devices are refused by name and attributes before anything is opened.
// Paths stay wide: a narrow name would lose characters outside the ANSI code
// page.
FileResult<Descriptor> file_platform::open_regular(const fs::path& path, std::size_t max_bytes) {
  if (names_a_device(path)) return fail(msg::not_regular());
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  // Where the attributes cannot be read, the open below says why.
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return fail(FileError::from_system(std::make_error_code(std::errc::is_a_directory)));
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return fail(msg::not_regular());
    const std::uint64_t size = (std::uint64_t{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow;
    if (size > max_bytes) return fail(msg::larger_than(max_bytes));
  }
  Descriptor file(::_wopen(path.c_str(), _O_RDONLY | _O_BINARY));
  if (!file.is_open()) return fail(FileError::from_system({errno, std::generic_category()}));
  if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()))) != FILE_TYPE_DISK)
    return fail(msg::not_regular());
  return file;
}

// ---------------------------------------------------------------- saving

namespace {

using file_detail::is_temporary_name;
using file_detail::temporary_name;

// The file a chain of symbolic links ends at, so a linked file gets the new
// content and the links stay links.
FileResult<fs::path> final_target(const fs::path& target) {
  fs::path resolved = target;
  for (int hops = 0;; ++hops) {
    std::error_code error;
    const bool link = fs::is_symlink(fs::symlink_status(resolved, error));
    if (!link) return resolved;
    if (hops == 40) return fail(FileError::from_system(std::make_error_code(std::errc::too_many_symbolic_link_levels)));
    fs::path next = fs::read_symlink(resolved, error);
    if (error) return fail(FileError::from_system(error));
    resolved = next.is_absolute() ? next : resolved.parent_path() / next;
  }
}

// The folder's refusals in the words the other platforms use.
std::error_code creation_error(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    default: return windows_error(code);
  }
}

// Temporaries of saves killed midway. A running save holds its temporary
// open, which an exclusive open cannot share: only the dead ones open here,
// and go when closed.
void remove_stale_temporaries(const fs::path& folder) {
  WIN32_FIND_DATAW found{};
  const fs::path pattern = folder / L".tovira-*";
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!is_temporary_name(path_to_utf8(fs::path(found.cFileName)))) continue;
    const fs::path stale = folder / found.cFileName;
    const HANDLE file = ::CreateFileW(stale.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Marks an open file for deletion when its last handle closes.
void delete_on_close(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  (void)::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

FileResult<void> write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  auto resolved = final_target(path);
  if (!resolved) return fail(resolved.error());
  const fs::path& target = *resolved;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  if (names_a_device(target)) return fail(msg::target_not_regular(target));
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(msg::target_is_folder(target));
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return fail(msg::target_not_regular(target));
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return fail(msg::target_read_only(target));
  }

  remove_stale_temporaries(folder);
  fs::path temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder / path_from_utf8(temporary_name());
    // Shared for deletion only: the move below renames it while it stays
    // open, and no other save can open it to take it for a dead one's.
    handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return fail(msg::cannot_create_in(folder, creation_error(error)));
  }
  if (handle == INVALID_HANDLE_VALUE)
    return fail(msg::cannot_create_in(folder, std::make_error_code(std::errc::file_exists)));
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    delete_on_close(handle);
    ::CloseHandle(handle);
    return fail(FileError::from_system({errno, std::generic_category()}));
  }
  Descriptor file(fd);  // closes the handle too
  const auto discard = [&](FileError error) {
    delete_on_close(handle);
    (void)file.close();
    return fail(std::move(error));
  };

  if (auto error = file.write_all(bytes)) return discard(FileError::from_system(error));
  if (!::FlushFileBuffers(handle)) return discard(FileError::from_system(windows_error()));
  // Written through: when the move returns, the new entry is on the disk.
  if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return discard(msg::cannot_replace(target, windows_error()));
  (void)file.close();
  return {};
}

// ---------------------------------------------------------------- path text

// Without MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS both directions put
// U+FFFD in place of what does not convert, so neither can fail or throw.
fs::path path_from_utf8(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return fs::path(std::move(wide));
}

std::string path_to_utf8(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace labelprinter
