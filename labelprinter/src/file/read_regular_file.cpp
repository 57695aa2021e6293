#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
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

// Windows paths are wide (a narrow name would lose characters outside the ANSI
// code page) and have no named pipes or terminals to guard against.
int open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

NiimbotError system_error(int error) { return NiimbotError::from_system(std::error_code(error, std::generic_category())); }

NiimbotError too_large(std::size_t max_bytes) {
  return NiimbotError::transport("larger than " + std::to_string(max_bytes) + " bytes");
}

}  // namespace

Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const Descriptor file(open_for_reading(path));
  if (file.get() < 0) return fail(system_error(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(system_error(errno));
  if (S_ISDIR(info.st_mode)) return fail(system_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(NiimbotError::transport("not a regular file"));
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) return fail(too_large(max_bytes));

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
