// BleTransport over an in-process central: no bus, no processes, so the
// request loop and the heartbeat are checked on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "labelprinter/ble.hpp"
#include "labelprinter/ble_central.hpp"
#include "labelprinter/commands.hpp"

namespace labelprinter {
namespace {

using namespace std::chrono_literals;

// The id connect() is given; the central lists it second, so taking the first peripheral would be
// wrong.
constexpr const char* kPeripheral = "fake-printer";

// One printer that answers a status request with a heartbeat answer first,
// as a printer does when a beat crossed the request.
class InProcessCentral final : public ble::Central {
 public:
  Result<std::vector<std::string>> adapters() override { return std::vector<std::string>{"adapter"}; }
  Result<void> start_scan(const std::string&) override { return {}; }
  Result<void> stop_scan(const std::string&) override { return {}; }
  // Both ids get the same properties below, so the name cannot tell them apart; the id has to.
  Result<std::vector<std::string>> peripherals(const std::string&) override {
    return std::vector<std::string>{"other", kPeripheral};
  }
  Result<std::optional<ble::PeripheralProperties>> properties(const std::string&) override {
    return std::optional<ble::PeripheralProperties>(ble::PeripheralProperties{"M2_fake"});
  }
  Result<void> connect(const std::string&) override { return {}; }
  Result<std::vector<ble::GattService>> discover_services(const std::string&) override {
    // One service with one characteristic, both carrying the printer's UUIDs. Its id "char-1" is
    // what targets() must show for each write.
    return std::vector<ble::GattService>{
        {std::string(kPrinterServiceUuid),
         {{"char-1", std::string(kPrinterCharacteristicUuid), std::string(kPrinterServiceUuid), 0x0C}}}};
  }
  Result<void> subscribe(const std::string&, const ble::GattCharacteristic&, NotificationHandler handler) override {
    // The heartbeat writes from its own thread, so storing the handler needs the same lock as
    // reading it.
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    return {};
  }
  Result<void> write_without_response(const ble::GattCharacteristic& characteristic,
                                      std::span<const std::uint8_t> bytes) override {
    // The handler is copied under the lock and called after the lock is released. The mutex is not
    // recursive, so a handler that came back into this object would otherwise deadlock.
    NotificationHandler handler;
    {
      std::lock_guard lock(mutex_);
      writes_.emplace_back(bytes.begin(), bytes.end());
      targets_.push_back(characteristic.id);
      handler = handler_;
    }
    // The size check has to come before bytes[2], and the handler is empty until subscribe(). Both
    // answers are delivered before this call returns, so the transport must keep frames that
    // arrive before it starts to wait. Other commands are recorded but get no answer.
    if (bytes.size() > 2 && bytes[2] == command::kPrintStatus && handler) {
      handler(Packet{answer::kHeartbeat, {0x01, 0x02, 0x03, 0x04}}.to_bytes());
      handler(Packet{answer::kPrintStatus, {0x00, 0x01, 0x02}}.to_bytes());
    }
    return {};
  }
  Result<void> disconnect(const std::string&) override { return {}; }

  // Returns a copy, so a test can go through it while the heartbeat keeps adding writes.
  std::vector<Bytes> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  // Guards the three members below.
  std::mutex mutex_;
  NotificationHandler handler_;
  std::vector<Bytes> writes_;
  std::vector<std::string> targets_;
};

TEST(BleInProcess, RequestSkipsTheHeartbeatAnswerOnTheInjectedCentral) {
  auto central = std::make_shared<InProcessCentral>();
  ManualClock clock;
  // The test keeps its own reference to the central, to read the recorded writes while the
  // transport uses it.
  auto transport = BleTransport::connect(central, kPeripheral, clock);
  ASSERT_TRUE(transport) << transport.error().display();
  EXPECT_EQ(transport->name(), "M2_fake");

  const auto answer = transport->send_and_wait(builder::print_status(), 5s);
  ASSERT_TRUE(answer) << answer.error().display();
  // The local variable does not hide the namespace here: a name in front of :: is looked up among
  // namespaces and types only.
  EXPECT_EQ(*answer, (Packet{answer::kPrintStatus, {0x00, 0x01, 0x02}}));
  // The request is the only frame written, so it was neither repeated nor joined by a beat.
  EXPECT_EQ(central->writes(), std::vector<Bytes>{builder::print_status().to_bytes()});
  EXPECT_EQ(central->targets(), std::vector<std::string>{"char-1"});
}

TEST(BleInProcess, HeartbeatBeatsAtOnceThenEachIntervalOfTheClockUntilPaused) {
  auto central = std::make_shared<InProcessCentral>();
  ManualClock clock;
  auto transport = BleTransport::connect(central, kPeripheral, clock);
  ASSERT_TRUE(transport) << transport.error().display();
  const Bytes beat = builder::heartbeat(kHeartbeatKind).to_bytes();
  auto beats = [&] { return std::ranges::count(central->writes(), beat); };
  // Polls for up to 2 s of real time (200 x 10 ms) and returns the count reached. A missing beat
  // therefore shows as a wrong number in the caller's check, not as a hang.
  auto wait_for_beats = [&](long n) {
    for (int i = 0; i < 200 && beats() < n; ++i) std::this_thread::sleep_for(10ms);
    return beats();
  };

  transport->session_begin();
  EXPECT_EQ(wait_for_beats(1), 1);
  std::this_thread::sleep_for(100ms);  // the clock stands still: no second beat
  EXPECT_EQ(beats(), 1);
  clock.advance(kHeartbeatInterval);
  EXPECT_EQ(wait_for_beats(2), 2);

  transport->pause_heartbeat();  // returns at once although a beat is 2 s away
  EXPECT_FALSE(transport->heartbeat_running());
  // Ten intervals go by on the clock; the short real pause after it gives a heartbeat that was
  // still running time to write.
  clock.advance(10 * kHeartbeatInterval);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(beats(), 2);
}

}  // namespace
}  // namespace labelprinter
