#include "transport/heartbeat.hpp"

#include "labelprinter/commands.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter::transport_detail {

Bytes heartbeat_frame() { return builder::heartbeat(kHeartbeatKind).to_bytes(); }

std::jthread start_heartbeat_thread(Clock& clock, FirstBeat first, std::function<void()> beat) {
  return std::jthread([&clock, first, beat = std::move(beat)](std::stop_token stop) {
    auto next_beat = clock.now();
    if (first == FirstBeat::AfterInterval) next_beat += kHeartbeatInterval;
    while (clock.sleep_until(next_beat, stop)) {
      // The time at which this beat went out: read before the beat, so a
      // clock that moves while the beat is written does not skip the next.
      const auto now = clock.now();
      beat();
      next_beat += kHeartbeatInterval;
      if (next_beat <= now) next_beat = now + kHeartbeatInterval;
    }
  });
}

}  // namespace labelprinter::transport_detail
