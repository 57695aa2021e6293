// One open file descriptor (POSIX, or the C runtime's on Windows), closed
// when it goes out of scope.
#pragma once

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

namespace labelprinter {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      (void)close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { (void)close(); }

  int get() const noexcept { return fd_; }
  bool is_open() const noexcept { return fd_ >= 0; }

  // Writes all of `bytes`, however many calls it takes.
  [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes) const noexcept {
    while (!bytes.empty()) {
      const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
#ifdef _WIN32
      const auto written = ::_write(fd_, bytes.data(), chunk);
#else
      const auto written = ::write(fd_, bytes.data(), chunk);
#endif
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return {errno, std::generic_category()};
      if (written == 0) return std::make_error_code(std::errc::io_error);
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
  }

  // Closes now. The close's own error matters where it is the first sign of
  // a failed write (some network file systems); once closed, closing again
  // does nothing.
  [[nodiscard]] std::error_code close() noexcept {
    if (fd_ < 0) return {};
#ifdef _WIN32
    const int result = ::_close(std::exchange(fd_, -1));
#else
    const int result = ::close(std::exchange(fd_, -1));
#endif
    return result == 0 ? std::error_code{} : std::error_code(errno, std::generic_category());
  }

 private:
  int fd_ = -1;
};

}  // namespace labelprinter
