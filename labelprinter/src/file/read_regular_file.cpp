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
// Windows paths are wide (a narrow name would lose characters outside the ANSI
// code page) and have no named pipes or terminals among files to guard against.
Result<int> open_checked(const std::filesystem::path& path, std::size_t) {
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return fail(system_error(errno));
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
