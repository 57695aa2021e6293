#include "serial_port.hpp"

#include <poll.h>
#include <termios.h>

#include <asio.hpp>
#include <cerrno>
#include <system_error>

namespace labelprinter::serial_detail {

struct SerialPort::Impl {
  asio::io_context io;
  asio::serial_port port{io};
};

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SerialPort::~SerialPort() {
  asio::error_code ignored;
  impl_->port.close(ignored);
}

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& name) {
  auto impl = std::make_unique<Impl>();
  asio::error_code error;
  impl->port.open(name, error);
  using asio::serial_port_base;
  if (!error) impl->port.set_option(serial_port_base::baud_rate(115200), error);
  if (!error) impl->port.set_option(serial_port_base::character_size(8), error);
  if (!error) impl->port.set_option(serial_port_base::parity(serial_port_base::parity::none), error);
  if (!error) impl->port.set_option(serial_port_base::stop_bits(serial_port_base::stop_bits::one), error);
  if (!error) impl->port.set_option(serial_port_base::flow_control(serial_port_base::flow_control::none), error);
  if (error) return fail(NiimbotError::from_system(error));
  return std::unique_ptr<SerialPort>(new SerialPort(std::move(impl)));
}

Result<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  asio::error_code error;
  asio::write(impl_->port, asio::buffer(bytes.data(), bytes.size()), error);
  if (error) return fail(NiimbotError::from_system(error));
  return {};
}

Result<void> SerialPort::drain() {
  while (::tcdrain(impl_->port.native_handle()) != 0) {
    if (errno != EINTR) return fail(NiimbotError::from_system(std::error_code(errno, std::system_category())));
  }
  return {};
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
