/*
 * Opens a pseudo-terminal pair and plays the device on its master end while the code under test
 * opens the slave end by name. Sending and receiving both work on the master, and hanging up
 * closes it. The object keeps a slave descriptor of its own until it is destroyed.
 */
#include "pty_printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace labelprinter::testing {

PtyPrinter::PtyPrinter() {
  termios raw{};
  cfmakeraw(&raw);
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
    // Both descriptors stay -1 and the port name stays empty.
    return;
  }
  port_name_ = name;
  // Programs a test starts must not hold the printer's end of the line (nor
  // keep the terminal alive after hang_up).
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPrinter::~PtyPrinter() {
  hang_up();
  if (slave_ >= 0) ::close(slave_);
}

void PtyPrinter::send(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from `done`.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "write to pty master failed: " << std::strerror(errno);
    done += static_cast<std::size_t>(n);
  }
}

Bytes PtyPrinter::receive(std::size_t count, std::chrono::milliseconds limit) {
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{master_, POLLIN, 0};
    // After hang_up the descriptor is -1, which poll ignores, so receive waits out its limit and
    // returns nothing.
    if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    std::uint8_t buffer[4096];
    // Never reads past `count`: with 8 of 10 bytes in hand it asks for 2 and leaves the rest for
    // the next call.
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

void PtyPrinter::hang_up() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace labelprinter::testing
