// SerialPort on Windows: a COM port handle opened for plain (not overlapped)
// I/O. "COM3" opens as "\\.\COM3", so ports from COM10 on work with or
// without the prefix. Bounded reads come from the port's own read timeout
// (COMMTIMEOUTS), which ends a read as soon as one byte is in or when the
// wait is over with nothing. Plain I/O rather than Asio's overlapped handles:
// Wine ignores the read timeout of an overlapped read, which then never ends.
#include <windows.h>

#include <algorithm>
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

NiimbotError last_error() { return NiimbotError::transport(windows_error_text(::GetLastError())); }

}  // namespace

struct SerialPort::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD read_wait_ms = 0;  // the read timeout the port is set to; 0: not set yet
};

namespace {

std::wstring device_path(const std::string& name) {
  std::wstring wide(name.begin(), name.end());
  return wide.starts_with(L"\\\\.\\") ? wide : L"\\\\.\\" + wide;
}

}  // namespace

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SerialPort::~SerialPort() = default;

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& name) {
  auto impl = std::make_unique<Impl>();
  // No sharing: one program at a time talks to the printer.
  impl->handle = ::CreateFileW(device_path(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (impl->handle == INVALID_HANDLE_VALUE) return fail(last_error());
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!::GetCommState(impl->handle, &settings)) return fail(last_error());
  settings.BaudRate = 115200;
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fParity = FALSE;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  if (!::SetCommState(impl->handle, &settings)) return fail(last_error());
  return std::unique_ptr<SerialPort>(new SerialPort(std::move(impl)));
}

Result<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  // Writes give up after kWriteTimeoutMs; reads keep their own settings.
  COMMTIMEOUTS timeouts{};
  if (!::GetCommTimeouts(impl_->handle, &timeouts)) return fail(last_error());
  if (timeouts.WriteTotalTimeoutConstant != kWriteTimeoutMs || timeouts.WriteTotalTimeoutMultiplier != 0) {
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    if (!::SetCommTimeouts(impl_->handle, &timeouts)) return fail(last_error());
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(impl_->handle, bytes.data(), chunk, &written, nullptr)) return fail(last_error());
    // A write that times out completes with what went out; nothing at all
    // means the port stopped taking bytes.
    if (written == 0) return fail(NiimbotError::transport(windows_error_text(ERROR_TIMEOUT)));
    bytes = bytes.subspan(written);
  }
  return {};
}

Result<void> SerialPort::drain() {
  if (!::FlushFileBuffers(impl_->handle)) return fail(last_error());
  return {};
}

Result<Bytes> SerialPort::read_some(std::size_t max, std::chrono::milliseconds wait) {
  // MAXDWORD, MAXDWORD, N: return at once with what has arrived, else with
  // the first byte, else with nothing after N ms. N must not be 0 here.
  const DWORD wait_ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 1, 60'000));
  if (wait_ms != impl_->read_wait_ms) {
    COMMTIMEOUTS timeouts{};
    if (!::GetCommTimeouts(impl_->handle, &timeouts)) return fail(last_error());
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = wait_ms;
    if (!::SetCommTimeouts(impl_->handle, &timeouts)) return fail(last_error());
    impl_->read_wait_ms = wait_ms;
  }
  Bytes buffer(max);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(max, 1 << 20));
  if (!::ReadFile(impl_->handle, buffer.data(), want, &got, nullptr)) return fail(last_error());
  buffer.resize(got);
  return buffer;
}

}  // namespace labelprinter::serial_detail
