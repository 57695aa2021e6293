// The keep-alive thread both link transports run while a session is open.
#pragma once

#include <functional>
#include <thread>

#include "labelprinter/clock.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter::transport_detail {

// 55 55 DC 01 04 D9 AA AA: the heartbeat request, encoded once per thread.
Bytes heartbeat_frame();

enum class FirstBeat : bool { AtOnce, AfterInterval };

// A thread that calls `beat` every kHeartbeatInterval on `clock`, the first
// time as `first` says, until its stop is requested; stopping wakes it at
// once. A beat that falls due while the previous one still runs (or after
// the clock jumped) goes out once, not as a burst to catch up. The thread
// never reads: the answers are skipped by the request loop. `clock` must
// outlive the thread.
std::jthread start_heartbeat_thread(Clock& clock, FirstBeat first, std::function<void()> beat);

}  // namespace labelprinter::transport_detail
