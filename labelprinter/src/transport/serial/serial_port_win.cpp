// SerialPort on Windows: a COM port handle opened for plain (not overlapped)
// I/O. "COM3" opens as "\\.\COM3", so ports from COM10 on work with or
// without the prefix. Bounded reads come from the port's own read timeout
// (COMMTIMEOUTS), which ends a read as soon as one byte is in or when the
// wait is over with nothing. Plain I/O rather than Asio's overlapped handles:
// Wine ignores the read timeout of an overlapped read, which then never ends.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <thread>

#include "labelprinter/path_text.hpp"
#include "serial_port.hpp"

namespace labelprinter::serial_detail {
namespace {

// A stalled port (a peer that holds the line) must not block a write or a
// drain for ever; they report it instead.
constexpr DWORD kWriteTimeoutMs = static_cast<DWORD>(SerialPort::kWriteTimeout.count());
// How often a drain looks at the output queue.
constexpr std::chrono::milliseconds kDrainPoll{1};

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

NiimbotError busy(const std::string& name) {
  return NiimbotError::transport("port is busy: " + name + " is open in another program");
}

NiimbotError write_timed_out() {
  return NiimbotError::transport("serial write timed out after " + std::to_string(kWriteTimeoutMs) + " ms");
}

// The driver's own texts where Windows has a code for the same event, the
// system's text otherwise.
NiimbotError error_from(DWORD code) {
  if (code == ERROR_TIMEOUT || code == ERROR_SEM_TIMEOUT) return write_timed_out();
  return NiimbotError::transport(windows_error_text(code));
}

NiimbotError last_error() { return error_from(::GetLastError()); }

}  // namespace

struct SerialPort::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (lock != nullptr) ::CloseHandle(lock);
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE lock = nullptr;   // the port's named lock, held while open
  DWORD read_wait_ms = 0;  // the read timeout the port is set to; 0: not set yet
};

namespace {

std::wstring device_path(const std::string& name) {
  std::wstring wide = path_from_utf8(name).wstring();
  return wide.starts_with(L"\\\\.\\") ? wide : L"\\\\.\\" + wide;
}

// One name per port whatever way it is written ("com5", "\\.\COM5"), in
// the session-wide namespace: every program of this driver that opens the
// port asks for it first. Wine does not refuse a second opener of a COM
// port, so the open's own exclusivity is not enough.
std::wstring lock_name(const std::wstring& device) {
  std::wstring port = device.substr(4);
  for (wchar_t& c : port) {
    c = static_cast<wchar_t>(std::towupper(c));
    if (c == L'\\') c = L'_';
  }
  return L"Local\\labelprinter-port-" + port;
}

// Every field, so nothing a previous program left in the port (null
// stripping, DSR sensitivity, abort on error, flow control) stays in effect.
DCB line_settings() {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  settings.BaudRate = 115200;
  settings.fBinary = TRUE;
  settings.fParity = FALSE;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fDsrSensitivity = FALSE;
  settings.fTXContinueOnXoff = TRUE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fErrorChar = FALSE;
  settings.fNull = FALSE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  settings.fAbortOnError = FALSE;
  settings.XonLim = 2048;
  settings.XoffLim = 512;
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = ONESTOPBIT;
  settings.XonChar = 0x11;
  settings.XoffChar = 0x13;
  settings.ErrorChar = 0;
  settings.EofChar = 0;
  settings.EvtChar = 0;
  return settings;
}

}  // namespace

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SerialPort::~SerialPort() = default;

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& name) {
  auto impl = std::make_unique<Impl>();
  const std::wstring device = device_path(name);
  impl->lock = ::CreateMutexW(nullptr, FALSE, lock_name(device).c_str());
  if (impl->lock == nullptr) return fail(last_error());
  if (::GetLastError() == ERROR_ALREADY_EXISTS) return fail(busy(name));
  // No sharing either: one program at a time talks to the printer.
  impl->handle = ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (impl->handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) return fail(busy(name));
    return fail(error_from(code));
  }
  DCB settings = line_settings();
  if (!::SetCommState(impl->handle, &settings)) return fail(last_error());
  // Line errors and bytes a previous program left behind are not this job's.
  DWORD errors = 0;
  if (!::ClearCommError(impl->handle, &errors, nullptr)) return fail(last_error());
  if (!::PurgeComm(impl->handle, PURGE_RXCLEAR | PURGE_TXCLEAR)) return fail(last_error());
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
    if (written == 0) return fail(write_timed_out());
    bytes = bytes.subspan(written);
  }
  return {};
}

Result<void> SerialPort::drain() {
  // FlushFileBuffers has no time limit; watching the output queue does.
  const auto deadline = std::chrono::steady_clock::now() + kWriteTimeout;
  for (;;) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(impl_->handle, &errors, &status)) return fail(last_error());
    if (status.cbOutQue == 0) return {};
    if (std::chrono::steady_clock::now() >= deadline) return fail(write_timed_out());
    std::this_thread::sleep_for(kDrainPoll);
  }
}

// The port is opened without sharing, so no other reader can take bytes:
// `taken` is never set.
Result<Bytes> SerialPort::read_some(std::size_t max, std::chrono::milliseconds wait, bool* /*taken*/) {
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
  if (!::ReadFile(impl_->handle, buffer.data(), want, &got, nullptr)) {
    const NiimbotError failed = last_error();
    DWORD errors = 0;
    (void)::ClearCommError(impl_->handle, &errors, nullptr);  // so the next read is not refused too
    return fail(failed);
  }
  buffer.resize(got);
  return buffer;
}

std::optional<std::string> SerialPort::other_program() const { return std::nullopt; }

}  // namespace labelprinter::serial_detail
