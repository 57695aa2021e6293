// A test clock for exchanges with real processes: time moves only when
// something sleeps on it (like ManualClock), and each sleep also waits for
// real, in one of two ways:
//  - pacing (sleeps of 300 ms and more: the status polls, the settle before
//    page end, the heartbeat) waits a twentieth of its length, so a whole
//    job takes a fraction of a second;
//  - a wait on the peer (the transports poll for answers in steps of a few
//    ms, and give stray notifications 200 ms to arrive) waits its full
//    length, so a deadline on another process is a real deadline: a fake
//    peer slowed down by a loaded machine still answers within the
//    transport's 5 seconds.
// A test that waits for a deadline on purpose pays that deadline in real time.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "labelprinter/clock.hpp"

namespace ble_test {

class ScaledClock final : public labelprinter::Clock {
 public:
  static constexpr duration kShortestPacing = std::chrono::milliseconds(300);
  static constexpr int kPacingSpeedUp = 20;

  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(duration d) override {
    {
      std::lock_guard lock(mutex_);
      now_ += d;
    }
    std::this_thread::sleep_for(d >= kShortestPacing ? d / kPacingSpeedUp : d);
  }

 private:
  std::mutex mutex_;
  time_point now_{};
};

}  // namespace ble_test
