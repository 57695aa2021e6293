#include "files/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace tovira {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

// Windows paths are wide (a narrow name would lose characters outside the ANSI
// code page); files open in binary mode; _commit is its fsync.
int create_new(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

int flush_to_disk(int fd) {
#ifdef _WIN32
  return ::_commit(fd);
#else
  return ::fsync(fd);
#endif
}

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::filesystem::path name = ".";
  name += target.filename();
  name += suffix;
  return folder / name;
}

}  // namespace

std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                           std::span<const std::uint8_t> bytes) {
  std::filesystem::path temp;
  int fd = -1;
  // A new, hidden sibling (so rename() stays within one file system) with the
  // permissions any new file gets (0666 less the umask).
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temp = temporary_sibling(target);
    fd = create_new(temp);
    if (fd < 0 && errno != EEXIST) return std::unexpected(last_error());
  }
  if (fd < 0) return std::unexpected(last_error());
  std::error_code error = write_all(fd, bytes);
  if (!error && flush_to_disk(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  // std::filesystem::rename replaces an existing target on Windows too.
  if (!error) std::filesystem::rename(temp, target, error);
  if (!error) return {};
  std::error_code ignored;
  std::filesystem::remove(temp, ignored);
  return std::unexpected(error);
}

std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                           std::string_view text) {
  return write_file_atomically(
      target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace tovira
