// Connection, framing of the notification stream, requests and heartbeat.
#include <algorithm>

#include "labelprinter/ble.hpp"
#include "labelprinter/ble_central.hpp"
#include "transport/ble/ble_state.hpp"
#include "transport/ble/scan_order.hpp"
#include "transport/heartbeat.hpp"
#include "transport/request_loop.hpp"

namespace labelprinter {
namespace {

using namespace std::chrono_literals;
using ble::Central;
using ble::GattCharacteristic;

constexpr auto kScanDuration = 3s;
constexpr int kConnectAttempts = 3;
constexpr auto kConnectRetryWait = 2s;
constexpr auto kSettleDiscard = 200ms;
constexpr auto kPollInterval = 10ms;

Result<std::string> first_adapter(Central& central) {
  auto adapters = central.adapters();
  if (!adapters) return fail(adapters.error());
  if (adapters->empty()) return fail(NiimbotError::transport("no bluetooth adapter found"));
  return adapters->front();
}

std::optional<GattCharacteristic> choose_characteristic(const std::vector<ble::GattService>& services) {
  for (const auto& service : services) {
    if (service.uuid != kPrinterServiceUuid) continue;
    for (const auto& characteristic : service.characteristics) {
      if (characteristic.uuid == kPrinterCharacteristicUuid) return characteristic;
    }
  }
  constexpr std::uint8_t kNeeded = kPropertyNotify | kPropertyWriteWithoutResponse;
  for (const auto& service : services) {
    for (const auto& characteristic : service.characteristics) {
      if ((characteristic.properties & kNeeded) == kNeeded) return characteristic;
    }
  }
  return std::nullopt;
}

// The overall bound of a scan or connection. Every step starts only while it
// holds; a caller that stops early runs its clock out, so nothing new starts.
class Bound {
 public:
  Bound(Clock& clock, Clock::duration limit) : clock_(clock), deadline_(clock.now() + limit) {}
  bool over() { return clock_.now() >= deadline_; }

 private:
  Clock& clock_;
  Clock::time_point deadline_;
};

GattCharacteristic target_of(ble::BleState& state) {
  std::lock_guard lock(state.lock);
  return state.characteristic;
}

}  // namespace

Result<std::vector<BleDevice>> BleTransport::scan(std::optional<std::vector<std::string>> prefixes, Clock& clock,
                                                  const BleFoundHandler& on_found) {
  auto central = ble::open_platform_central(clock);
  if (!central) return fail(central.error());
  return scan(**central, std::move(prefixes), clock, on_found);
}

Result<std::vector<BleDevice>> BleTransport::scan(ble::Central& central,
                                                  std::optional<std::vector<std::string>> prefixes, Clock& clock,
                                                  const BleFoundHandler& on_found) {
  const auto wanted = ble::upper_case_prefixes(prefixes.value_or(default_scan_prefixes()));
  Bound bound(clock, kBleScanTimeout);
  auto adapter = first_adapter(central);
  if (!adapter) return fail(adapter.error());

  std::vector<BleDevice> devices;
  bool enough = false;  // the handler asked to stop
  // Adds the matches not reported yet; a name may arrive after the device.
  const auto look = [&]() -> Result<void> {
    auto listed = central.named_peripherals(*adapter);
    if (!listed) return fail(listed.error());
    for (auto& peripheral : *listed) {
      if (enough || !peripheral.local_name || !name_matches_prefixes(*peripheral.local_name, wanted)) continue;
      if (std::ranges::any_of(devices, [&](const BleDevice& d) { return d.address == peripheral.id; })) continue;
      devices.push_back(BleDevice{std::move(*peripheral.local_name), std::move(peripheral.id)});
      if (on_found && !on_found(devices.back())) enough = true;
    }
    return {};
  };

  if (bound.over()) return fail(NiimbotError::timeout());
  if (auto started = central.start_scan(*adapter); !started) return fail(started.error());
  const auto end = clock.now() + kScanDuration;
  for (;;) {
    // Stopping the radio's scan is asked for even past the bound.
    if (bound.over()) {
      (void)central.stop_scan(*adapter);
      return fail(NiimbotError::timeout());
    }
    if (auto looked = look(); !looked) {
      (void)central.stop_scan(*adapter);  // the failed look is what the user needs to read
      return fail(looked.error());
    }
    const auto now = clock.now();
    if (enough || now >= end) break;
    clock.sleep_for(std::min<Clock::duration>(kScanLookInterval, end - now));
  }
  if (auto stopped = central.stop_scan(*adapter); !stopped) return fail(stopped.error());
  return order_scan_results(std::move(devices));
}

Result<BleTransport> BleTransport::connect(std::string_view identifier, Clock& clock) {
  auto opened = ble::open_platform_central(clock);
  if (!opened) return fail(opened.error());
  return connect(std::move(*opened), identifier, clock);
}

Result<BleTransport> BleTransport::connect(std::shared_ptr<ble::Central> central, std::string_view identifier,
                                           Clock& clock) {
  Bound bound(clock, kBleConnectTimeout);
  auto adapter = first_adapter(*central);
  if (!adapter) return fail(adapter.error());
  if (bound.over()) return fail(NiimbotError::timeout());
  if (auto started = central->start_scan(*adapter); !started) return fail(started.error());
  clock.sleep_for(kScanDuration);
  if (bound.over()) {
    (void)central->stop_scan(*adapter);
    return fail(NiimbotError::timeout());
  }
  auto peripherals = central->peripherals(*adapter);
  if (!peripherals) return fail(peripherals.error());
  auto found = std::ranges::find(*peripherals, identifier);
  if (found == peripherals->end()) {
    return fail(NiimbotError::transport("bluetooth device not found: " + std::string(identifier)));
  }
  const std::string peripheral = *found;

  std::optional<NiimbotError> last_failure;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (bound.over()) {
      if (!last_failure) last_failure = NiimbotError::timeout();
      break;
    }
    auto connected = central->connect(peripheral);
    if (connected) {
      last_failure.reset();
      break;
    }
    last_failure = connected.error();
    clock.sleep_for(kConnectRetryWait);
  }
  if (last_failure) {
    (void)central->stop_scan(*adapter);  // the connect failure is what the user needs to read
    return fail(*last_failure);
  }
  // From here on the peripheral is linked: every way out but success unlinks
  // it, or the printer would stay connected to a program that gave up on it.
  struct Unlink {
    Central& central;
    const std::string& peripheral;
    bool armed = true;
    ~Unlink() {
      if (armed) (void)central.disconnect(peripheral);
    }
  } unlink{*central, peripheral};
  if (auto stopped = central->stop_scan(*adapter); !stopped) return fail(stopped.error());

  if (bound.over()) return fail(NiimbotError::timeout());
  auto services = central->discover_services(peripheral);
  if (!services) return fail(services.error());
  auto characteristic = choose_characteristic(*services);
  if (!characteristic) {
    return fail(NiimbotError::transport("no suitable GATT characteristic (notify + write-without-response)"));
  }

  auto state = std::make_shared<ble::BleState>();
  state->peripheral = peripheral;
  state->characteristic = *characteristic;
  // The forwarder: append each notification as it comes, nothing more.
  auto forward = [weak = std::weak_ptr(state)](Bytes value) {
    if (auto shared = weak.lock()) {
      std::lock_guard lock(shared->lock);
      shared->received.append(value);
    }
  };
  if (bound.over()) return fail(NiimbotError::timeout());
  if (auto subscribed = central->subscribe(peripheral, *characteristic, forward); !subscribed) {
    return fail(subscribed.error());
  }

  auto properties = central->properties(peripheral);
  if (!properties) return fail(properties.error());
  std::string name(identifier);
  if (*properties && (*properties)->local_name) name = *(*properties)->local_name;

  // Whatever the printer says right after subscribing is not an answer to
  // anything we will ask.
  clock.sleep_for(kSettleDiscard);
  {
    std::lock_guard lock(state->lock);
    state->received.clear();
  }
  unlink.armed = false;
  return BleTransport(std::move(central), std::move(state), std::move(name), clock);
}

BleTransport::BleTransport(std::shared_ptr<ble::Central> central, std::shared_ptr<ble::BleState> state,
                           std::string name, Clock& clock)
    : central_(std::move(central)),
      state_(std::move(state)),
      command_lock_(std::make_unique<std::mutex>()),
      name_(std::move(name)),
      clock_(&clock) {}

BleTransport::BleTransport(BleTransport&& other) noexcept
    : central_(std::move(other.central_)),
      state_(std::move(other.state_)),
      command_lock_(std::move(other.command_lock_)),
      name_(std::move(other.name_)),
      clock_(other.clock_),
      linked_(other.linked_),
      heartbeat_(std::move(other.heartbeat_)) {
  other.heartbeat_.reset();  // a moved-from transport has no heartbeat
}
BleTransport& BleTransport::operator=(BleTransport&& other) noexcept {
  if (this != &other) {
    heartbeat_.reset();  // stop ours before the state it writes through goes
    if (central_ && linked_) (void)disconnect();
    linked_ = other.linked_;
    central_ = std::move(other.central_);
    state_ = std::move(other.state_);
    command_lock_ = std::move(other.command_lock_);
    name_ = std::move(other.name_);
    clock_ = other.clock_;
    heartbeat_ = std::move(other.heartbeat_);
    other.heartbeat_.reset();
  }
  return *this;
}
BleTransport::~BleTransport() {
  heartbeat_.reset();
  // Dropping the transport ends the link too, so the printer is free for
  // the next program (a failed disconnect has nobody left to tell).
  if (central_ && linked_) (void)disconnect();
}

Result<void> BleTransport::disconnect() {
  pause_heartbeat();
  std::string peripheral;
  {
    std::lock_guard lock(state_->lock);
    peripheral = state_->peripheral;
  }
  linked_ = false;
  return central_->disconnect(peripheral);
}

Result<Bytes> BleTransport::wait_notification(Clock::duration timeout, std::stop_token stop) {
  const auto deadline = clock_->now() + timeout;
  for (;;) {
    std::optional<Bytes> frame;
    {
      std::lock_guard lock(state_->lock);
      frame = state_->received.next_frame();
    }
    if (frame) return std::move(*frame);
    if (clock_->now() >= deadline || stop.stop_requested()) return fail(NiimbotError::timeout());
    clock_->sleep_for(kPollInterval);
  }
}

Result<void> BleTransport::write_no_response(std::span<const std::uint8_t> bytes) {
  return central_->write_without_response(target_of(*state_), bytes);
}

Result<Packet> BleTransport::send_and_wait(const Packet& packet, Clock::duration timeout, std::stop_token stop) {
  std::lock_guard command(*command_lock_);
  return transport_detail::exchange(
      packet, timeout, *clock_, stop,
      [this](std::span<const std::uint8_t> frame) { return write_no_response(frame); },
      [this](Clock::duration remaining, const std::stop_token& until) { return wait_notification(remaining, until); });
}

Result<void> BleTransport::write_burst(std::span<const Packet> packets, std::stop_token stop) {
  std::lock_guard command(*command_lock_);
  for (const auto& packet : packets) {
    if (stop.stop_requested()) return fail(NiimbotError::timeout());
    if (auto written = write_no_response(packet.to_bytes()); !written) return written;
  }
  return {};
}

void BleTransport::session_begin() {
  if (heartbeat_) return;
  // Not under the command lock: a beat may fall between a request and its
  // answer, whose 0xD9 answer the request loop skips. Failures are ignored:
  // a lost link shows up in the caller's requests.
  heartbeat_ = transport_detail::start_heartbeat_thread(
      *clock_, transport_detail::FirstBeat::AtOnce,
      [central = central_, state = state_, frame = transport_detail::heartbeat_frame()] {
        (void)central->write_without_response(target_of(*state), frame);
      });
}

void BleTransport::pause_heartbeat() { heartbeat_.reset(); }

void BleTransport::resume_heartbeat() {
  if (!heartbeat_) session_begin();
}

}  // namespace labelprinter
