#include "serial_port.hpp"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>

namespace labelprinter::serial_detail {
namespace {

using Steady = std::chrono::steady_clock;

// How often a drain looks at the output queue.
constexpr std::chrono::milliseconds kDrainPoll{1};

NiimbotError system_error(int error) { return NiimbotError::from_system(std::error_code(error, std::system_category())); }

NiimbotError busy(const std::string& name) {
  return NiimbotError::transport("port is busy: " + name + " is open in another program");
}

NiimbotError write_timed_out() {
  return NiimbotError::transport("serial write timed out after " + std::to_string(SerialPort::kWriteTimeout.count()) +
                                 " ms");
}

int milliseconds_until(Steady::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

struct SerialPort::Impl {
  asio::io_context io;
  asio::serial_port port{io};
};

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SerialPort::~SerialPort() {
  // Exclusivity belongs to the terminal, not to this descriptor: left set, it
  // outlives the close while anyone else (a serial monitor, ModemManager)
  // holds the terminal, and the next non-root open is refused as busy.
  if (impl_->port.is_open()) (void)::ioctl(impl_->port.native_handle(), TIOCNXCL);
  asio::error_code ignored;
  impl_->port.close(ignored);
}

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& name) {
  auto impl = std::make_unique<Impl>();
  asio::error_code error;
  impl->port.open(name, error);
  if (error.value() == EBUSY) return fail(busy(name));  // another opener's TIOCEXCL
  if (error) return fail(NiimbotError::from_system(error));
  // From here on the port's destructor undoes the exclusivity, whatever fails.
  std::unique_ptr<SerialPort> port(new SerialPort(std::move(impl)));
  auto& serial = port->impl_->port;
  {
    // One program per port: TIOCEXCL refuses further opens (except to
    // root), the lock catches every other opener that also asks for it.
    const int fd = serial.native_handle();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return fail(busy(name));
      return fail(system_error(errno));
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) return fail(system_error(errno));
  }
  using asio::serial_port_base;
  serial.set_option(serial_port_base::baud_rate(115200), error);
  if (!error) serial.set_option(serial_port_base::character_size(8), error);
  if (!error) serial.set_option(serial_port_base::parity(serial_port_base::parity::none), error);
  if (!error) serial.set_option(serial_port_base::stop_bits(serial_port_base::stop_bits::one), error);
  if (!error) serial.set_option(serial_port_base::flow_control(serial_port_base::flow_control::none), error);
  if (error) return fail(NiimbotError::from_system(error));
  return port;
}

Result<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  // The descriptor is non-blocking (Asio opens it so): a port that stops
  // taking bytes ends in a time-out instead of a write that never returns.
  const int fd = impl_->port.native_handle();
  const auto deadline = Steady::now() + kWriteTimeout;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return fail(system_error(errno));
    const int wait = milliseconds_until(deadline);
    if (wait == 0) return fail(write_timed_out());
    pollfd watch{fd, POLLOUT, 0};
    if (::poll(&watch, 1, wait) < 0 && errno != EINTR) return fail(system_error(errno));
  }
  return {};
}

Result<void> SerialPort::drain() {
  // tcdrain has no time limit; watching the output queue does.
  const int fd = impl_->port.native_handle();
  const auto deadline = Steady::now() + kWriteTimeout;
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return fail(system_error(errno));
    if (queued == 0) return {};
    if (Steady::now() >= deadline) return fail(write_timed_out());
    std::this_thread::sleep_for(kDrainPoll);
  }
}

Result<Bytes> SerialPort::read_some(std::size_t max, std::chrono::milliseconds wait, bool* taken) {
  pollfd watch{impl_->port.native_handle(), POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&watch, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return fail(NiimbotError::from_system(std::error_code(errno, std::system_category())));
  if (ready == 0) return Bytes{};
  if ((watch.revents & POLLNVAL) != 0) return fail(NiimbotError::from_system(std::make_error_code(std::errc::bad_file_descriptor)));

  // POLLIN, POLLHUP or POLLERR: the read itself returns the bytes, or the
  // error (EIO, or end of file on a hung-up terminal) with its own text. A
  // plain read on the non-blocking descriptor: when another program reading
  // the port took the bytes since the poll, it finds nothing and says so,
  // where a blocking read would wait for the next bytes, perhaps for ever.
  Bytes buffer(max);
  ssize_t got = 0;
  do {
    got = ::read(watch.fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (taken != nullptr) *taken = true;
    return Bytes{};
  }
  if (got < 0) return fail(system_error(errno));
  if (got == 0) return fail(NiimbotError::from_system(asio::error::make_error_code(asio::error::eof)));
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

namespace {

// The pseudo-terminal index that /proc/PID/fdinfo/FD gives for a terminal
// master ("tty-index:"), if FD is one.
std::optional<unsigned> master_index(const std::filesystem::path& fdinfo) {
  std::ifstream info(fdinfo);
  for (std::string line; std::getline(info, line);) {
    if (!line.starts_with("tty-index:")) continue;
    unsigned index = 0;
    const auto text = std::string_view(line).substr(line.find_first_not_of(" \t", 10));
    if (std::from_chars(text.data(), text.data() + text.size(), index).ec == std::errc{}) return index;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SerialPort::other_program() const {
  struct stat own {};
  if (::fstat(impl_->port.native_handle(), &own) != 0 || !S_ISCHR(own.st_mode)) return std::nullopt;
  const int self = static_cast<int>(::getpid());
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    int pid = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ptr != name.data() + name.size() || pid == self) {
      continue;
    }
    bool holds_port = false;
    bool holds_master = false;  // the far end of this pseudo-terminal: the device, not a rival
    std::error_code unreadable;  // another user's process, or one that just ended
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
      struct stat target {};
      if (::stat(fd.path().c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) continue;
      if (target.st_rdev == own.st_rdev) {
        holds_port = true;
      } else if (major(target.st_rdev) == 5 && minor(target.st_rdev) == 2) {  // /dev/ptmx
        const auto index = master_index(process.path() / "fdinfo" / fd.path().filename());
        holds_master = holds_master || (index && *index == minor(own.st_rdev) && major(own.st_rdev) >= 136 &&
                                        major(own.st_rdev) <= 143);
      }
    }
    if (!holds_port || holds_master) continue;
    std::string command;
    std::getline(std::ifstream(process.path() / "comm"), command);
    return (command.empty() ? std::string("a program") : command) + ", process " + name;
  }
  return std::nullopt;
}

}  // namespace labelprinter::serial_detail
