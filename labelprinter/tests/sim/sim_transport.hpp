// A RequestTransport that talks to the printer logic in-process, so the
// driver's own handshake and print sequence can run against the simulator.
// It reads the answer stream the way the serial transport does: frames cut
// with drain_packet, stray heartbeat answers skipped except after a heartbeat.
#pragma once

#include <chrono>
#include <span>
#include <stop_token>

#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"
#include "sim/answer_shaper.hpp"
#include "sim/printer_sim.hpp"

namespace labelprinter::sim::testing {

class SimTransport {
 public:
  explicit SimTransport(SimConfig config = {}) : sim(config), shaper(config.faults) {}

  PrinterSim sim;
  AnswerShaper shaper;
  Bytes rx;  // answer bytes not yet consumed

  Result<Bytes> read(std::size_t) {
    auto frame = drain_packet(rx);
    if (!frame) return fail(NiimbotError::timeout());
    return *frame;
  }
  Result<void> write(std::span<const std::uint8_t> bytes) {
    deliver(sim.feed(bytes));
    return {};
  }
  Result<void> write_burst(std::span<const Packet> packets, std::stop_token = {}) {
    for (const auto& packet : packets) deliver(sim.feed(packet.to_bytes()));
    return {};
  }
  Result<Packet> send_and_wait(const Packet& packet, std::chrono::milliseconds, std::stop_token = {}) {
    deliver(sim.feed(packet.to_bytes()));
    for (;;) {
      auto frame = drain_packet(rx);
      if (!frame) return fail(NiimbotError::timeout());
      if (packet.command != 0xDC && frame->size() >= 3 && (*frame)[2] == 0xD9) continue;
      return Packet::from_bytes(*frame);
    }
  }
  void session_begin() {}
  void pause_heartbeat() {}
  void resume_heartbeat() {}

 private:
  void deliver(const std::vector<Packet>& answers) {
    for (const auto& chunk : shaper.shape(answers)) rx.insert(rx.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
};

static_assert(RequestTransport<SimTransport>);

}  // namespace labelprinter::sim::testing
