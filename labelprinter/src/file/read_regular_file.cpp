#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cwctype>
#include <iterator>
#include <string_view>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "labelprinter/file.hpp"

namespace labelprinter {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

NiimbotError system_error(int error) { return NiimbotError::from_system(std::error_code(error, std::generic_category())); }

NiimbotError too_large(std::size_t max_bytes) {
  return NiimbotError::transport("larger than " + std::to_string(max_bytes) + " bytes");
}

Result<void> check_regular(const struct stat& info, std::size_t max_bytes) {
  if (S_ISDIR(info.st_mode)) return fail(system_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(NiimbotError::transport("not a regular file"));
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) return fail(too_large(max_bytes));
  return {};
}

#ifdef _WIN32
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
bool names_a_device(const std::filesystem::path& path) {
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

// Opening can act (a serial line rises, a pipe's server sees a client), so
// devices are refused by name and attributes before anything is opened.
// Paths stay wide: a narrow name would lose characters outside the ANSI code
// page.
Result<int> open_checked(const std::filesystem::path& path, std::size_t max_bytes) {
  if (names_a_device(path)) return fail(NiimbotError::transport("not a regular file"));
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  // Where the attributes cannot be read, the open below says why.
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(system_error(EISDIR));
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return fail(NiimbotError::transport("not a regular file"));
    const std::uint64_t size = (std::uint64_t{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow;
    if (size > max_bytes) return fail(too_large(max_bytes));
  }
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return fail(system_error(errno));
  if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) {
    ::close(fd);
    return fail(NiimbotError::transport("not a regular file"));
  }
  return fd;
}
#else
// Opening can act (a device arms, a pipe's writer is let go), so the type is
// checked before anything is opened, and the open may then only reach that
// very file: no link followed (the name is resolved already), no terminal
// taken as ours, no wait on a pipe that replaced it meanwhile.
Result<int> open_checked(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return fail(system_error(errno));
  if (auto regular = check_regular(before, max_bytes); !regular) return fail(regular.error());
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return fail(system_error(error.value()));
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(system_error(errno));
  struct stat after {};
  if (::fstat(fd, &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino) {
    ::close(fd);
    return fail(NiimbotError::transport("the file was replaced while it was opened"));
  }
  return fd;
}
#endif

}  // namespace

Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto opened = open_checked(path, max_bytes);
  if (!opened) return fail(opened.error());
  const Descriptor file(*opened);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(system_error(errno));
  if (auto regular = check_regular(info, max_bytes); !regular) return fail(regular.error());

  // The size is a hint: the file may change while it is read, so reading
  // stops at the limit whatever fstat said.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_bytes) return fail(too_large(max_bytes));
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(system_error(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_bytes) return fail(too_large(max_bytes));
  bytes.resize(filled);
  return bytes;
}

}  // namespace labelprinter
