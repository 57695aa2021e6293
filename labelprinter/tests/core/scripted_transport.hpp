// Test helper: a RequestTransport whose answers may also be errors, that
// records the heartbeat calls and every request in one event log, and whose
// burst can be made to fail. Requests are recorded in a MockTransport.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/mock_transport.hpp"

namespace labelprinter {

// Failures read as the user reads them.
inline void PrintTo(const NiimbotError& error, std::ostream* out) { *out << error.display(); }

}  // namespace labelprinter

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
  // Called with each event as it is recorded, e.g. to request a stop at a
  // chosen moment. A request whose stop is requested by then (as if while
  // it waited) ends as Timeout without taking an answer; a burst likewise.
  std::function<void(const std::string&)> on_event;

  void answer(Packet packet) { answers.emplace_back(std::move(packet)); }
  void answer_error(NiimbotError error) { answers.emplace_back(std::unexpected(std::move(error))); }

  Result<Bytes> read(std::size_t max) { return mock.read(max); }
  Result<void> write(std::span<const std::uint8_t> bytes) { return mock.write(bytes); }

  Result<void> write_burst(std::span<const Packet> packets, std::stop_token stop = {}) {
    record("burst");
    if (stop.stop_requested()) return std::unexpected(NiimbotError::timeout());
    if (burst_error) return std::unexpected(*burst_error);
    return mock.write_burst(packets);
  }

  Result<Packet> send_and_wait(const Packet& packet, std::chrono::milliseconds timeout, std::stop_token stop = {}) {
    char name[8];
    std::snprintf(name, sizeof name, "send %02X", static_cast<unsigned>(packet.command));
    timeouts.push_back(timeout);
    mock.writes.push_back(packet.to_bytes());
    record(name);
    if (stop.stop_requested()) return std::unexpected(NiimbotError::timeout());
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

  void session_begin() { record("session"); }
  void pause_heartbeat() { record("pause"); }
  void resume_heartbeat() { record("resume"); }

  void record(const std::string& event) {
    events.push_back(event);
    if (on_event) on_event(event);
  }

  std::size_t count(const std::string& event) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
};

static_assert(RequestTransport<ScriptedTransport>);

}  // namespace labelprinter::test
