// SerialPort on Windows: Asio's serial port over a COM port handle. Asio
// prefixes "\\.\" itself, so "COM3" and "\\.\COM10" both open. Bounded reads
// come from the port's own read timeout (COMMTIMEOUTS), which ends a read as
// soon as one byte is in or when the wait is over with nothing.
#include <windows.h>

#include <algorithm>
#include <asio.hpp>
#include <string>

#include "serial_port.hpp"

namespace labelprinter::serial_detail {
namespace {

// A stalled port (a peer that holds the line) must not block a write for
// ever; the write reports it instead.
constexpr DWORD kWriteTimeoutMs = 500;

// The system's own message for a Windows error code, in UTF-8, without the
// line end Windows appends.
std::string windows_error_text(DWORD code) {
  wchar_t* wide = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
  std::string text;
  if (length > 0 && wide != nullptr) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
  }
  if (wide != nullptr) ::LocalFree(wide);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "system error " + std::to_string(code);
  return text;
}

// Asio reports Windows failures as system-category codes holding the
// GetLastError value; their message comes from Windows, not the C runtime.
NiimbotError port_error(const asio::error_code& error) {
  if (error.category() == asio::system_category()) {
    return NiimbotError::transport(windows_error_text(static_cast<DWORD>(error.value())));
  }
  return NiimbotError::from_system(error);
}

NiimbotError last_error() { return NiimbotError::transport(windows_error_text(::GetLastError())); }

}  // namespace

struct SerialPort::Impl {
  asio::io_context io;
  asio::serial_port port{io};
  DWORD read_wait_ms = 0;  // the read timeout the port is set to; 0: not set yet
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
  if (error) return fail(port_error(error));
  return std::unique_ptr<SerialPort>(new SerialPort(std::move(impl)));
}

Result<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  // Writes give up after kWriteTimeoutMs; reads keep their own settings.
  COMMTIMEOUTS timeouts{};
  if (!::GetCommTimeouts(impl_->port.native_handle(), &timeouts)) return fail(last_error());
  if (timeouts.WriteTotalTimeoutConstant != kWriteTimeoutMs || timeouts.WriteTotalTimeoutMultiplier != 0) {
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    if (!::SetCommTimeouts(impl_->port.native_handle(), &timeouts)) return fail(last_error());
  }
  while (!bytes.empty()) {
    asio::error_code error;
    const std::size_t written = impl_->port.write_some(asio::buffer(bytes.data(), bytes.size()), error);
    if (error) return fail(port_error(error));
    // A write that times out completes with what went out; nothing at all
    // means the port stopped taking bytes.
    if (written == 0) return fail(NiimbotError::transport(windows_error_text(ERROR_TIMEOUT)));
    bytes = bytes.subspan(written);
  }
  return {};
}

Result<void> SerialPort::drain() {
  if (!::FlushFileBuffers(impl_->port.native_handle())) return fail(last_error());
  return {};
}

Result<Bytes> SerialPort::read_some(std::size_t max, std::chrono::milliseconds wait) {
  // MAXDWORD, MAXDWORD, N: return at once with what has arrived, else with
  // the first byte, else with nothing after N ms. N must not be 0 here.
  const DWORD wait_ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 1, 60'000));
  if (wait_ms != impl_->read_wait_ms) {
    COMMTIMEOUTS timeouts{};
    if (!::GetCommTimeouts(impl_->port.native_handle(), &timeouts)) return fail(last_error());
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = wait_ms;
    if (!::SetCommTimeouts(impl_->port.native_handle(), &timeouts)) return fail(last_error());
    impl_->read_wait_ms = wait_ms;
  }
  Bytes buffer(max);
  asio::error_code error;
  const std::size_t got = impl_->port.read_some(asio::buffer(buffer), error);
  if (error) return fail(port_error(error));
  buffer.resize(got);
  return buffer;
}

}  // namespace labelprinter::serial_detail
