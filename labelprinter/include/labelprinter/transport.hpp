// The contract the protocol logic is written against, once, for every
// transport (serial, Bluetooth LE and the scripted MockTransport), and the
// request timing all of them share.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <span>
#include <stop_token>

#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter {

// Every caller in the program waits 5 s for an answer.
inline constexpr std::chrono::milliseconds kResponseTimeout{5000};

// The keep-alive: a heartbeat request (0xDC) of this kind, every interval,
// while a session is open. Its answers (0xD9) may arrive at any time.
inline constexpr std::chrono::seconds kHeartbeatInterval{2};
inline constexpr std::uint8_t kHeartbeatKind = 4;

// How long each way to the printer may keep a caller waiting. A caller that
// stops early (its clock runs out) is let go at the next check, which comes
// at least every kBleCallPoll while a Bluetooth LE call is in flight.
//
// A serial write or drain that the port does not take.
inline constexpr std::chrono::milliseconds kSerialWriteTimeout{500};
// One call to the Bluetooth LE stack (BlueZ over D-Bus), e.g. a Connect the
// radio never answers.
inline constexpr std::chrono::seconds kBleCallTimeout{10};
inline constexpr std::chrono::milliseconds kBleCallPoll{10};
// A whole Bluetooth LE scan, its 3 s of listening included. No step starts
// after it; a call in flight at that moment is abandoned.
inline constexpr std::chrono::seconds kBleScanTimeout{10};
// A whole Bluetooth LE connection: scan, 3 attempts, services, subscription.
inline constexpr std::chrono::seconds kBleConnectTimeout{40};

// Whole packets and the keep-alive heartbeat.
//  write_burst(packets, stop): frames in order, no answers awaited, under
//      the command lock; stops at the first failed write, and before the
//      next frame once `stop` is requested (Timeout).
//  send_and_wait(packet, timeout, stop): the first complete frame after the
//      request; heartbeat answers (0xD9) are skipped unless the request is a
//      heartbeat (0xDC). Timeout / Protocol (undecodable) / Transport. The
//      request is always written; once `stop` is requested the wait for its
//      answer ends at once, as Timeout (so a closing request that must get
//      its answer passes no stop). `stop` may be omitted: no stop.
//  session_begin(): start the heartbeat if it is not running.
//  pause_heartbeat(): stop it. resume_heartbeat(): make sure it runs again.
template <class T>
concept RequestTransport = requires(T& t, std::span<const Packet> packets, const Packet& packet,
                                    std::chrono::milliseconds timeout, std::stop_token stop) {
  { t.write_burst(packets) } -> std::same_as<Result<void>>;
  { t.write_burst(packets, stop) } -> std::same_as<Result<void>>;
  { t.send_and_wait(packet, timeout) } -> std::same_as<Result<Packet>>;
  { t.send_and_wait(packet, timeout, stop) } -> std::same_as<Result<Packet>>;
  t.session_begin();
  t.pause_heartbeat();
  t.resume_heartbeat();
};

}  // namespace labelprinter
