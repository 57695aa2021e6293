#include "serial_port.hpp"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <cerrno>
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

Result<Bytes> SerialPort::read_some(std::size_t max, std::chrono::milliseconds wait) {
  pollfd watch{impl_->port.native_handle(), POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&watch, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return fail(NiimbotError::from_system(std::error_code(errno, std::system_category())));
  if (ready == 0) return Bytes{};
  if ((watch.revents & POLLNVAL) != 0) return fail(NiimbotError::from_system(std::make_error_code(std::errc::bad_file_descriptor)));

  // POLLIN, POLLHUP or POLLERR: the read itself returns the bytes, or the
  // error (EIO, or end of file on a hung-up terminal) with its own text.
  Bytes buffer(max);
  asio::error_code error;
  const std::size_t got = impl_->port.read_some(asio::buffer(buffer), error);
  if (error) return fail(NiimbotError::from_system(error));
  buffer.resize(got);
  return buffer;
}

}  // namespace labelprinter::serial_detail
