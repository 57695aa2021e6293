// A scripted transport: records everything sent and replays queued answers,
// so protocol logic runs without a printer. No heartbeat, no locking; owned
// by one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <stop_token>
#include <vector>

#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {

class MockTransport {
 public:
  // One entry per raw write and one per packet (its full frame bytes).
  std::vector<Bytes> writes;
  // Bytes for raw reads, consumed from the front.
  Bytes reads;
  // Answers, one handed out per send_and_wait, oldest first.
  std::deque<Packet> responses;

  void push_response(Packet packet);
  void push_read(std::span<const std::uint8_t> bytes);

  // Up to max queued bytes; empty (not an error) when nothing is queued.
  Result<Bytes> read(std::size_t max);
  // Records a copy; never fails.
  Result<void> write(std::span<const std::uint8_t> bytes);
  // Records each frame in order; always succeeds. The stop is ignored.
  Result<void> write_burst(std::span<const Packet> packets, std::stop_token stop = {});
  // Records the request frame, then hands out the oldest queued answer, or a
  // Protocol error "mock transport: no response queued". Never blocks; the
  // stop is ignored.
  Result<Packet> send_and_wait(const Packet& packet, std::chrono::milliseconds timeout, std::stop_token stop = {});

  // No heartbeat to control.
  void session_begin() {}
  void pause_heartbeat() {}
  void resume_heartbeat() {}
};

static_assert(RequestTransport<MockTransport>);

}  // namespace labelprinter
