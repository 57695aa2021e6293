/*
 * Sets up a pseudo-terminal pair and owns both descriptors. The slave is opened here too, because
 * the raw settings are applied through it. Every failure closes what was opened so far and returns
 * the system's error text.
 */
#include "sim/pseudo_terminal.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace labelprinter::sim {
namespace {

std::string system_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::expected<PseudoTerminal, std::string> PseudoTerminal::open() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::unexpected(system_text("posix_openpt"));
  auto fail = [&](const char* what) {
    // Taken before close, which may overwrite errno.
    auto text = system_text(what);
    ::close(master);
    return std::unexpected(text);
  };
  if (::grantpt(master) != 0) return fail("grantpt");
  if (::unlockpt(master) != 0) return fail("unlockpt");
  const char* name = ::ptsname(master);
  if (name == nullptr) return fail("ptsname");
  // Copied at once, as ptsname returns a buffer that a later call may reuse.
  std::string path = name;

  const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return fail("open slave");
  termios settings{};
  if (::tcgetattr(slave, &settings) != 0) {
    ::close(slave);
    return fail("tcgetattr");
  }
  ::cfmakeraw(&settings);
  ::cfsetispeed(&settings, B115200);
  ::cfsetospeed(&settings, B115200);
  if (::tcsetattr(slave, TCSANOW, &settings) != 0) {
    ::close(slave);
    return fail("tcsetattr");
  }
  // Existing flags are read first so that only O_NONBLOCK is added.
  const int flags = ::fcntl(master, F_GETFL);
  if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    ::close(slave);
    return fail("fcntl");
  }
  return PseudoTerminal(master, slave, std::move(path));
}

// The source is left with -1 descriptors, so its destructor closes nothing.
PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slave_path_(std::move(other.slave_path_)) {}

PseudoTerminal::~PseudoTerminal() { close(); }

void PseudoTerminal::discard_unread_output() {
  // What the master wrote is the slave's input, hence TCIFLUSH.
  if (slave_ >= 0) ::tcflush(slave_, TCIFLUSH);
}

// Repeatable: each descriptor becomes -1 as it is closed.
void PseudoTerminal::close() {
  if (slave_ >= 0) ::close(std::exchange(slave_, -1));
  if (master_ >= 0) ::close(std::exchange(master_, -1));
}

}  // namespace labelprinter::sim
