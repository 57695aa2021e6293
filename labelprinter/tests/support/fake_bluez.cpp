/*
 * Builds a private message bus with a fake Bluetooth service on it, and lets a test query and
 * steer that service through a control interface. Start-up runs in a fixed order: the bus daemon,
 * its address in the environment, the fake service, then this process's own connection. Each stage
 * needs the one before it, and teardown runs the other way round. The query methods are blocking
 * D-Bus calls answered by the fake's process.
 */
#include "fake_bluez.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace ble_test {
namespace {

constexpr const char* kControl = "test.FakeBluez";
constexpr auto kStartTimeout = std::chrono::seconds(20);

}  // namespace

std::unique_ptr<FakeBluez> FakeBluez::start(const std::vector<std::string>& options) {
  // With --nofork the daemon keeps the process id that was spawned, so stop reaches the daemon
  // itself.
  auto bus = ChildProcess::start({"/usr/bin/dbus-daemon", "--config-file=" BLE_TEST_BUS_CONFIG, "--nofork",
                                  "--print-address"},
                                 /*keep_stderr=*/false);
  if (!bus) {
    ADD_FAILURE() << "cannot start dbus-daemon";
    return nullptr;
  }
  auto address = bus->read_line(kStartTimeout);
  if (!address || address->empty()) {
    ADD_FAILURE() << "dbus-daemon printed no address";
    return nullptr;
  }
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);

  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir_template[] = "/tmp/ble-test-XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder";
    return nullptr;
  }
  // From here on an early return runs the destructor, which stops the bus and removes the folder.
  // The constructor is private, so make_unique cannot be used.
  std::unique_ptr<FakeBluez> fake(new FakeBluez(std::move(*bus), dir_template));

  std::vector<std::string> argv{"/usr/bin/python3", BLE_TEST_FAKE_SCRIPT, "--sim", BLE_TEST_SIM_PROGRAM,
                                "--out", fake->out_dir_.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  // The child gets the environment as it is now, so the bus address has to be set before this
  // call.
  auto started = ChildProcess::start(argv);
  if (!started) {
    ADD_FAILURE() << "cannot start the fake BlueZ";
    return nullptr;
  }
  fake->fake_.emplace(std::move(*started));
  // A timeout and an early end of output both give nullopt, which also differs from "ready".
  if (fake->fake_->read_line(kStartTimeout) != "ready") {
    ADD_FAILURE() << "the fake BlueZ did not come up";
    return nullptr;
  }
  fake->connection_ = sdbus::createSystemBusConnection();
  fake->control_ = sdbus::createProxy(*fake->connection_, "org.bluez", "/fake");
  return fake;
}

FakeBluez::~FakeBluez() {
  // The proxy works through the connection and goes first. The bus outlives the fake, so the fake
  // can shut down in order and exit with 0.
  control_.reset();
  connection_.reset();
  if (fake_) {
    EXPECT_EQ(fake_->stop(), 0) << "the fake BlueZ failed";
  }
  bus_.stop();
  // The overload with an error code does not throw on file errors, which matters inside a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(out_dir_, ignored);
}

std::vector<std::string> FakeBluez::calls() {
  std::vector<std::string> calls;
  control_->callMethod("Calls").onInterface(kControl).storeResultsTo(calls);
  return calls;
}

std::vector<Write> FakeBluez::writes() {
  std::vector<sdbus::Struct<sdbus::ObjectPath, std::vector<std::uint8_t>>> raw;
  control_->callMethod("Writes").onInterface(kControl).storeResultsTo(raw);
  std::vector<Write> writes;
  for (auto& entry : raw) writes.push_back(Write{entry.get<0>(), entry.get<1>()});
  return writes;
}

std::vector<std::string> FakeBluez::pages() {
  std::vector<std::string> pages;
  control_->callMethod("Pages").onInterface(kControl).storeResultsTo(pages);
  return pages;
}

void FakeBluez::notify(const labelprinter::Bytes& value) {
  // With no result to store, sdbus-c++ makes the call when the temporary is destroyed at the end
  // of the statement, and waits for the reply.
  control_->callMethod("Notify").onInterface(kControl).withArguments(value);
}

void FakeBluez::drop_link() { control_->callMethod("DropLink").onInterface(kControl); }

std::size_t count_command(const std::vector<Write>& writes, std::uint8_t command) {
  std::size_t count = 0;
  for (const auto& write : writes) {
    // A frame starts 55 55 and then the command, so 55 55 C1 counts for 0xC1; writes too short to
    // hold a command are passed over.
    if (write.bytes.size() > 2 && write.bytes[2] == command) ++count;
  }
  return count;
}

}  // namespace ble_test
