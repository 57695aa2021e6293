// Helps the Wine serial test look at a COM port from the side:
//
//   port_tool hold PORT RELEASE_FILE  opens PORT as a print job does, says
//                                     "holding PORT", and keeps it until
//                                     RELEASE_FILE exists (at most 60 s)
//   port_tool spoil PORT              leaves settings a stray program might:
//                                     7E2 at 9600 baud, hardware and XON/XOFF
//                                     flow control, null stripping, DSR
//                                     sensitivity, abort on error
//   port_tool settings PORT           prints the port's line settings
//
// spoil and settings open the port directly, bypassing the driver.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "labelprinter/path_text.hpp"
#include "labelprinter/serial.hpp"

namespace {

HANDLE open_raw(const std::string& port) {
  const std::wstring path = L"\\\\.\\" + labelprinter::path_from_utf8(port).wstring();
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

int hold(const std::string& port, const std::filesystem::path& release) {
  auto transport = labelprinter::SerialTransport::open(port);
  if (!transport) {
    std::fprintf(stderr, "port_tool: %s\n", transport.error().display().c_str());
    return 1;
  }
  std::printf("holding %s\n", port.c_str());
  std::fflush(stdout);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(release) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

int spoil(const std::string& port) {
  const HANDLE handle = open_raw(port);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ::GetCommState(handle, &dcb);
  dcb.BaudRate = 9600;
  dcb.ByteSize = 7;
  dcb.Parity = EVENPARITY;
  dcb.fParity = TRUE;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fOutxCtsFlow = TRUE;
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  dcb.fOutX = TRUE;
  dcb.fInX = TRUE;
  dcb.fNull = TRUE;
  dcb.fDsrSensitivity = TRUE;
  dcb.fAbortOnError = TRUE;
  const BOOL set = ::SetCommState(handle, &dcb);
  ::CloseHandle(handle);
  return set ? 0 : 1;
}

int settings(const std::string& port) {
  const HANDLE handle = open_raw(port);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  const BOOL got = ::GetCommState(handle, &dcb);
  ::CloseHandle(handle);
  if (!got) return 1;
  std::printf("baud %lu bits %u parity %u stop %u cts %u rts %u outx %u inx %u null %u dsr-sense %u abort %u\n",
              static_cast<unsigned long>(dcb.BaudRate), unsigned{dcb.ByteSize}, unsigned{dcb.Parity},
              unsigned{dcb.StopBits}, unsigned{dcb.fOutxCtsFlow}, unsigned{dcb.fRtsControl}, unsigned{dcb.fOutX},
              unsigned{dcb.fInX}, unsigned{dcb.fNull}, unsigned{dcb.fDsrSensitivity}, unsigned{dcb.fAbortOnError});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 3 ? argv[1] : "";
  if (command == "hold" && argc == 4) return hold(argv[2], labelprinter::path_from_utf8(argv[3]));
  if (command == "spoil" && argc == 3) return spoil(argv[2]);
  if (command == "settings" && argc == 3) return settings(argv[2]);
  std::fprintf(stderr, "usage: port_tool hold PORT RELEASE_FILE | spoil PORT | settings PORT\n");
  return 2;
}
