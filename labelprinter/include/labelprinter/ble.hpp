// The Bluetooth LE transport: reaches the printer through its GATT
// characteristic, writing frames without response and reading answers from
// notifications. Implements RequestTransport.
//
// Every operation blocks the calling thread. Besides the caller, two
// background activities touch a connected transport: the notification
// forwarder (the central's event thread, appending bytes) and the heartbeat
// thread. Lock order: "command lock" first, then "ble state lock", which is
// only ever held briefly and never across a wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {

namespace ble {
class Central;  // the platform's Bluetooth LE central
struct BleState;
}  // namespace ble

// GATT identifiers of the printer, lower-case standard UUID text.
inline constexpr std::string_view kPrinterServiceUuid = "e7810a71-73ae-499d-8c15-faa9aef0c3f2";
inline constexpr std::string_view kPrinterCharacteristicUuid = "bef8d6c9-9c21-4c9e-b632-bd58c1009f9f";

// GATT characteristic property bits (Bluetooth core assignment).
inline constexpr std::uint8_t kPropertyWriteWithoutResponse = 0x04;
inline constexpr std::uint8_t kPropertyNotify = 0x10;

// One scan result.
struct BleDevice {
  std::string name;     // advertised local name, in the case advertised
  std::string address;  // peripheral identifier text; what connect() takes.
                        // On Linux the BlueZ object path of the device,
                        // e.g. "/org/bluez/hci0/dev_C0_11_22_33_44_55"; on
                        // Windows its address, "C0:11:22:33:44:55".

  // True when the address contains "dev_C" or, upper-cased, "RANDOM". Only a
  // tie-break in the scan's ordering.
  bool is_low_energy() const;

  friend bool operator==(const BleDevice&, const BleDevice&) = default;
};

// The name prefixes a scan keeps when the caller passes none.
std::vector<std::string> default_scan_prefixes();

// True when `name`, ASCII upper-cased, starts with one of `upper_prefixes`
// (which must already be upper case).
bool name_matches_prefixes(std::string_view name, const std::vector<std::string>& upper_prefixes);

// The scan's final ordering: stable sort by name bytes (shorter prefix first),
// low-energy addresses first among equal names, then consecutive entries with
// the address of the entry before them dropped (the first is kept).
std::vector<BleDevice> order_scan_results(std::vector<BleDevice> devices);

// Told about each printer a scan finds, the moment it is first seen, on the
// scanning thread; returning false ends the scan early.
using BleFoundHandler = std::function<bool(const BleDevice&)>;

// How often a running scan looks at what the central has heard: the delay
// between a printer's first advertisement and its report is at most this.
inline constexpr std::chrono::milliseconds kScanLookInterval{100};

class BleTransport {
 public:
  // Scans for 3 s and lists the peripherals whose advertised name starts with
  // one of `prefixes` (ASCII case-insensitive; default M, B, D, N; an empty
  // list matches nothing). While it runs, each match is passed to `on_found`
  // as soon as it is seen (within kScanLookInterval); when that returns
  // false the scan stops at once and lists what was found so far. A
  // peripheral whose properties cannot be read (it vanished during the scan)
  // is left out. Transport errors carry the central's text. Bounded by
  // kBleScanTimeout on `clock` (transport.hpp): past it no step starts and
  // the result is Timeout; a clock that runs out early (a caller that
  // stopped) ends the scan within kBleCallPoll.
  static Result<std::vector<BleDevice>> scan(std::optional<std::vector<std::string>> prefixes = std::nullopt,
                                             Clock& clock = steady_clock(), const BleFoundHandler& on_found = {});
  // The same through a given central (see ble_central.hpp).
  static Result<std::vector<BleDevice>> scan(ble::Central& central, std::optional<std::vector<std::string>> prefixes,
                                             Clock& clock = steady_clock(), const BleFoundHandler& on_found = {});

  // Scans for 3 s, finds the peripheral whose identifier equals `identifier`
  // exactly, connects (3 attempts, 2 s after each failure), picks the
  // printer's characteristic, subscribes and discards whatever arrives in the
  // first 200 ms. The heartbeat is not started (see session_begin()). A
  // failure after the link is up (services, characteristic, subscription)
  // disconnects the peripheral before the error is returned. Bounded by
  // kBleConnectTimeout on `clock` like the scan: no step, retries included,
  // starts past it (Timeout, or the last attempt's failure).
  static Result<BleTransport> connect(std::string_view identifier, Clock& clock = steady_clock());
  // The same through a given central instead of the platform's; the
  // transport keeps it for its lifetime.
  static Result<BleTransport> connect(std::shared_ptr<ble::Central> central, std::string_view identifier,
                                      Clock& clock = steady_clock());

  BleTransport(BleTransport&&) noexcept;
  BleTransport& operator=(BleTransport&&) noexcept;
  BleTransport(const BleTransport&) = delete;
  BleTransport& operator=(const BleTransport&) = delete;
  // Stops the heartbeat and the notification forwarder and, unless
  // disconnect() already did, disconnects the peripheral.
  ~BleTransport();

  // The advertised local name, or the identifier when none is advertised.
  const std::string& name() const noexcept { return name_; }

  // Stops the heartbeat, then disconnects the peripheral.
  Result<void> disconnect();

  // The next complete frame from the notification stream (header to tail,
  // not validated), polling every 10 ms until `timeout` has passed or
  // `stop` is requested (Timeout).
  Result<Bytes> wait_notification(Clock::duration timeout, std::stop_token stop = {});

  // One write without response of the whole slice. Not under the command lock.
  Result<void> write_no_response(std::span<const std::uint8_t> bytes);

  // --- RequestTransport ---
  // Frames back to back under the command lock, no pacing; once `stop` is
  // requested no further frame is written (Timeout).
  Result<void> write_burst(std::span<const Packet> packets, std::stop_token stop = {});
  // One request and its answer under the command lock. Heartbeat answers
  // (0xD9) are skipped unless the request is a heartbeat (0xDC). The wait
  // ends as wait_notification's does.
  Result<Packet> send_and_wait(const Packet& packet, Clock::duration timeout, std::stop_token stop = {});
  // A heartbeat frame (55 55 DC 01 04 D9 AA AA) at once, then every
  // kHeartbeatInterval, until paused. Write failures are ignored; the command
  // lock is not taken, so a beat may fall between a request and its answer
  // (whose 0xD9 answer send_and_wait skips). No effect while one runs.
  void session_begin();
  void pause_heartbeat();   // stops the heartbeat thread and joins it
  void resume_heartbeat();  // starts it only when none is recorded
  bool heartbeat_running() const noexcept { return heartbeat_.has_value(); }

 private:
  BleTransport(std::shared_ptr<ble::Central> central, std::shared_ptr<ble::BleState> state, std::string name,
               Clock& clock);

  std::shared_ptr<ble::Central> central_;
  std::shared_ptr<ble::BleState> state_;
  std::unique_ptr<std::mutex> command_lock_;  // "command lock"; guards no data
  std::string name_;
  Clock* clock_;
  bool linked_ = true;  // until disconnect()
  std::optional<std::jthread> heartbeat_;  // last member: stopped first
};

static_assert(RequestTransport<BleTransport>);

}  // namespace labelprinter
