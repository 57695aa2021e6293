// A test clock for exchanges with real processes: time moves only when
// something sleeps on it (like ManualClock), but each sleep also waits a
// twentieth of its length for real, so the fake's answers, which take real
// milliseconds, arrive within the transport's 5-second deadlines while those
// deadlines cost a quarter of a second.
#pragma once

#include <mutex>
#include <thread>

#include "labelprinter/clock.hpp"

namespace ble_test {

class ScaledClock final : public labelprinter::Clock {
 public:
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(duration d) override {
    {
      std::lock_guard lock(mutex_);
      now_ += d;
    }
    std::this_thread::sleep_for(d / 20);
  }

 private:
  std::mutex mutex_;
  time_point now_{};
};

}  // namespace ble_test
