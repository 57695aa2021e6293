// The contract the protocol logic is written against, once, for every
// transport (serial, Bluetooth LE and the scripted MockTransport), and the
// request timing all of them share.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <span>

#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter {

// Every caller in the program waits 5 s for an answer.
inline constexpr std::chrono::milliseconds kResponseTimeout{5000};

// The keep-alive: a heartbeat request (0xDC) of this kind, every interval,
// while a session is open. Its answers (0xD9) may arrive at any time.
inline constexpr std::chrono::seconds kHeartbeatInterval{2};
inline constexpr std::uint8_t kHeartbeatKind = 4;

// Whole packets and the keep-alive heartbeat.
//  write_burst(packets): frames in order, no answers awaited, under the
//      command lock; stops at the first failed write.
//  send_and_wait(packet, timeout): the first complete frame after the
//      request; heartbeat answers (0xD9) are skipped unless the request is a
//      heartbeat (0xDC). Timeout / Protocol (undecodable) / Transport.
//  session_begin(): start the heartbeat if it is not running.
//  pause_heartbeat(): stop it. resume_heartbeat(): make sure it runs again.
template <class T>
concept RequestTransport = requires(T& t, std::span<const Packet> packets, const Packet& packet,
                                    std::chrono::milliseconds timeout) {
  { t.write_burst(packets) } -> std::same_as<Result<void>>;
  { t.send_and_wait(packet, timeout) } -> std::same_as<Result<Packet>>;
  t.session_begin();
  t.pause_heartbeat();
  t.resume_heartbeat();
};

}  // namespace labelprinter
