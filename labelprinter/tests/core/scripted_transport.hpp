// Test helper: a RequestTransport whose answers may also be errors, that
// records the heartbeat calls and every request in one event log, and whose
// burst can be made to fail. Requests are recorded in a MockTransport.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/mock_transport.hpp"

namespace labelprinter::test {

class ScriptedTransport {
 public:
  MockTransport mock;                     // every frame sent
  std::deque<Result<Packet>> answers;     // an empty queue answers with Timeout
  std::optional<NiimbotError> burst_error;
  // "pause", "resume", "session", "burst", or "send XX" (command in hex).
  std::vector<std::string> events;
  std::vector<std::chrono::milliseconds> timeouts;
  // When set, every send_and_wait takes this long on that clock (a slow
  // printer), or its timeout when that is shorter.
  ManualClock* clock = nullptr;
  Clock::duration answer_delay{};

  void answer(Packet packet) { answers.emplace_back(std::move(packet)); }
  void answer_error(NiimbotError error) { answers.emplace_back(std::unexpected(std::move(error))); }

  Result<Bytes> read(std::size_t max) { return mock.read(max); }
  Result<void> write(std::span<const std::uint8_t> bytes) { return mock.write(bytes); }

  Result<void> write_burst(std::span<const Packet> packets) {
    events.emplace_back("burst");
    if (burst_error) return std::unexpected(*burst_error);
    return mock.write_burst(packets);
  }

  Result<Packet> send_and_wait(const Packet& packet, std::chrono::milliseconds timeout) {
    char name[8];
    std::snprintf(name, sizeof name, "send %02X", static_cast<unsigned>(packet.command));
    events.emplace_back(name);
    timeouts.push_back(timeout);
    mock.writes.push_back(packet.to_bytes());
    if (clock != nullptr) {
      // A slow answer that comes later than the request waits is a timeout.
      if (answer_delay > timeout) {
        clock->advance(timeout);
        return std::unexpected(NiimbotError::timeout());
      }
      clock->advance(answer_delay);
    }
    if (answers.empty()) return std::unexpected(NiimbotError::timeout());
    Result<Packet> next = std::move(answers.front());
    answers.pop_front();
    return next;
  }

  void session_begin() { events.emplace_back("session"); }
  void pause_heartbeat() { events.emplace_back("pause"); }
  void resume_heartbeat() { events.emplace_back("resume"); }

  std::size_t count(const std::string& event) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
};

static_assert(RequestTransport<ScriptedTransport>);

}  // namespace labelprinter::test
