// A private D-Bus bus with the fake BlueZ (fake_bluez.py) on it, which relays
// frames to a labelprinter-sim. While a FakeBluez lives, the process's system
// bus is that private bus. Both processes are stopped and waited for when it
// goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "child_process.hpp"
#include "labelprinter/packet.hpp"

namespace ble_test {

inline constexpr const char* kPrinterPath = "/org/bluez/hci0/dev_C0_11_22_33_44_55";

struct Write {
  std::string characteristic;  // object path written to
  labelprinter::Bytes bytes;
};

class FakeBluez {
 public:
  // `options` are fake_bluez.py options, e.g. {"--connect-failures", "2"}.
  // Fails the calling test (and returns nullptr) when anything does not start.
  static std::unique_ptr<FakeBluez> start(const std::vector<std::string>& options = {});
  ~FakeBluez();

  std::vector<std::string> calls();  // BlueZ method calls, e.g. "Connect /org/..."
  std::vector<Write> writes();       // every WriteValue, in order
  std::vector<std::string> pages();  // the simulator's "page N WxH PATH" lines
  void notify(const labelprinter::Bytes& value);  // a notification from the printer
  void drop_link();

  // Polls (real time) until `done(*this)` holds; false after `timeout`.
  template <class Predicate>
  bool wait_until(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  const std::filesystem::path& out_dir() const { return out_dir_; }

 private:
  FakeBluez(ChildProcess bus, std::filesystem::path out_dir) : bus_(std::move(bus)), out_dir_(std::move(out_dir)) {}

  ChildProcess bus_;
  std::optional<ChildProcess> fake_;
  std::filesystem::path out_dir_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> control_;
};

template <class Predicate>
bool FakeBluez::wait_until(Predicate done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done(*this)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Frames of `writes` whose command byte is `command`.
std::size_t count_command(const std::vector<Write>& writes, std::uint8_t command);

}  // namespace ble_test
