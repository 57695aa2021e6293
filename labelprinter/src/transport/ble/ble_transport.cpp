// Connection, framing of the notification stream, requests and heartbeat.
#include <algorithm>
#include <condition_variable>

#include "labelprinter/ble.hpp"
#include "transport/ble/ble_state.hpp"
#include "transport/ble/central.hpp"
#include "transport/ble/scan_order.hpp"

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
constexpr auto kHeartbeatPeriod = 2s;
// How often the heartbeat thread looks at its clock. Its waits must end at
// once on pause, and with a test clock time may jump while it waits.
constexpr auto kHeartbeatRecheck = 50ms;

constexpr std::uint8_t kHeartbeatCommand = 0xDC;
constexpr std::uint8_t kHeartbeatAnswer = 0xD9;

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

GattCharacteristic target_of(ble::BleState& state) {
  std::lock_guard lock(state.lock);
  return state.characteristic;
}

bool is_heartbeat_answer(const Bytes& frame) {
  return frame.size() >= 3 && frame[0] == 0x55 && frame[1] == 0x55 && frame[2] == kHeartbeatAnswer;
}

}  // namespace

Result<std::vector<BleDevice>> BleTransport::scan(std::optional<std::vector<std::string>> prefixes, Clock& clock) {
  const auto wanted = ble::upper_case_prefixes(prefixes.value_or(default_scan_prefixes()));

  auto central = ble::open_platform_central(clock);
  if (!central) return fail(central.error());
  auto adapter = first_adapter(**central);
  if (!adapter) return fail(adapter.error());

  if (auto started = (*central)->start_scan(*adapter); !started) return fail(started.error());
  clock.sleep_for(kScanDuration);
  if (auto stopped = (*central)->stop_scan(*adapter); !stopped) return fail(stopped.error());

  auto peripherals = (*central)->peripherals(*adapter);
  if (!peripherals) return fail(peripherals.error());
  std::vector<BleDevice> devices;
  for (const auto& peripheral : *peripherals) {
    auto properties = (*central)->properties(peripheral);
    // BlueZ removes stale devices while a scan runs: one that vanished
    // between the list and the query is skipped, not the whole scan.
    if (!properties || !*properties || !(*properties)->local_name) continue;
    const std::string& name = *(*properties)->local_name;
    if (name_matches_prefixes(name, wanted)) devices.push_back(BleDevice{name, peripheral});
  }
  return order_scan_results(std::move(devices));
}

Result<BleTransport> BleTransport::connect(std::string_view identifier, Clock& clock) {
  auto opened = ble::open_platform_central(clock);
  if (!opened) return fail(opened.error());
  std::shared_ptr<Central> central = std::move(*opened);

  auto adapter = first_adapter(*central);
  if (!adapter) return fail(adapter.error());
  if (auto started = central->start_scan(*adapter); !started) return fail(started.error());
  clock.sleep_for(kScanDuration);
  auto peripherals = central->peripherals(*adapter);
  if (!peripherals) return fail(peripherals.error());
  auto found = std::ranges::find(*peripherals, identifier);
  if (found == peripherals->end()) {
    return fail(NiimbotError::transport("bluetooth device not found: " + std::string(identifier)));
  }
  const std::string peripheral = *found;

  std::optional<NiimbotError> last_failure;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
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

Result<Bytes> BleTransport::wait_notification(std::chrono::milliseconds timeout) {
  const auto deadline = clock_->now() + timeout;
  for (;;) {
    std::optional<Bytes> frame;
    {
      std::lock_guard lock(state_->lock);
      frame = state_->received.next_frame();
    }
    if (frame) return std::move(*frame);
    if (clock_->now() >= deadline) return fail(NiimbotError::timeout());
    clock_->sleep_for(kPollInterval);
  }
}

Result<void> BleTransport::write_no_response(std::span<const std::uint8_t> bytes) {
  return central_->write_without_response(target_of(*state_), bytes);
}

Result<Bytes> BleTransport::read(std::size_t) { return wait_notification(kResponseTimeout); }

Result<Packet> BleTransport::transceive(const Packet& packet, std::chrono::milliseconds timeout) {
  std::lock_guard command(*command_lock_);
  const Bytes request = packet.to_bytes();
  if (auto written = write_no_response(request); !written) return fail(written.error());

  const auto deadline = clock_->now() + timeout;
  auto remaining = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_->now());
  };
  if (packet.command == kHeartbeatCommand) {
    if (remaining() <= 0ms) return fail(NiimbotError::timeout());
    auto frame = wait_notification(remaining());
    if (!frame) return fail(frame.error());
    return Packet::from_bytes(*frame);
  }
  for (;;) {
    if (remaining() <= 0ms) return fail(NiimbotError::timeout());
    auto frame = wait_notification(remaining());
    if (!frame) return fail(frame.error());
    if (is_heartbeat_answer(*frame)) continue;
    return Packet::from_bytes(*frame);
  }
}

Result<void> BleTransport::write_burst(std::span<const Packet> packets) {
  std::lock_guard command(*command_lock_);
  for (const auto& packet : packets) {
    if (auto written = write_no_response(packet.to_bytes()); !written) return written;
  }
  return {};
}

void BleTransport::start_heartbeat() {
  if (heartbeat_) return;
  heartbeat_.emplace([central = central_, state = state_, clock = clock_,
                      frame = Packet{kHeartbeatCommand, {0x04}}.to_bytes()](std::stop_token stop) {
    std::mutex idle;
    std::condition_variable_any wake;
    auto next_beat = clock->now();
    while (!stop.stop_requested()) {
      const auto now = clock->now();
      if (now >= next_beat) {
        // Failures are ignored: a lost link shows up in the caller's requests.
        (void)central->write_without_response(target_of(*state), frame);
        next_beat += kHeartbeatPeriod;
        // After a long gap, one beat now rather than a burst to catch up.
        if (next_beat <= now) next_beat = now + kHeartbeatPeriod;
        continue;
      }
      const auto wait = std::min<Clock::duration>(next_beat - now, kHeartbeatRecheck);
      std::unique_lock lock(idle);
      wake.wait_for(lock, stop, wait, [] { return false; });
    }
  });
}

void BleTransport::pause_heartbeat() { heartbeat_.reset(); }

void BleTransport::resume_heartbeat() {
  if (!heartbeat_) start_heartbeat();
}

}  // namespace labelprinter
