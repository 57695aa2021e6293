#include "files/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>

namespace tovira {
namespace {

// Windows paths are wide (a narrow name would lose characters outside the ANSI
// code page) and have no named pipes or terminals to guard against.
int open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

std::error_code error_of(int value) { return {value, std::generic_category()}; }

}  // namespace

std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t max_bytes) {
  const int fd = open_for_reading(path);
  if (fd < 0) return std::unexpected(error_of(errno));
  std::expected<std::string, std::error_code> result = std::string();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result = std::unexpected(error_of(errno));
  } else if (S_ISDIR(info.st_mode)) {
    result = std::unexpected(error_of(EISDIR));
  } else if (!S_ISREG(info.st_mode)) {
    result = std::unexpected(error_of(ENODEV));
  } else {
    // Reads at most one byte past the limit, whatever fstat said, as the file
    // may grow while it is read.
    std::string& text = *result;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = std::unexpected(error_of(errno));
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      if (text.size() > max_bytes) {
        result = std::unexpected(error_of(EFBIG));
        break;
      }
    }
  }
  ::close(fd);
  return result;
}

}  // namespace tovira
