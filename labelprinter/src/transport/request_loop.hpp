// One request and its answer, the same on every link: write the frame, then
// read frames until an acceptable one or the deadline. The caller holds its
// command lock around the call.
#pragma once

#include <span>
#include <stop_token>
#include <utility>

#include "labelprinter/clock.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter::transport_detail {

// A frame that starts 55 55 D9: the printer answering a background beat.
bool is_heartbeat_answer(std::span<const std::uint8_t> frame);

// `write(bytes)` sends one frame; `read_frame(remaining, stop)` returns the
// next complete frame within `remaining`, or Timeout sooner once `stop` is
// requested. A heartbeat request takes whatever frame comes next; any other
// request skips heartbeat answers. Write and read failures are returned
// unchanged; an undecodable answer is the Protocol error of
// Packet::from_bytes, not retried.
template <class Write, class ReadFrame>
Result<Packet> exchange(const Packet& request, Clock::duration timeout, Clock& clock, const std::stop_token& stop,
                        Write&& write, ReadFrame&& read_frame) {
  if (auto written = write(request.to_bytes()); !written) return fail(written.error());
  const auto deadline = clock.now() + timeout;
  for (;;) {
    const auto now = clock.now();
    if (now >= deadline || stop.stop_requested()) return fail(NiimbotError::timeout());
    auto frame = read_frame(deadline - now, stop);
    if (!frame) return fail(frame.error());
    if (request.command == command::kHeartbeat || !is_heartbeat_answer(*frame)) return Packet::from_bytes(*frame);
  }
}

}  // namespace labelprinter::transport_detail
