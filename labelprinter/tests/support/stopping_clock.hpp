// Real time until stop(), as a caller that gives up sees it: from then on
// sleeps end at once and each reading is an hour past the one before, so every
// deadline runs out on its next check.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "labelprinter/clock.hpp"

namespace ble_test {

class StoppingClock final : public labelprinter::Clock {
 public:
  time_point now() override {
    const auto real = std::chrono::steady_clock::now();
    if (!stopped_) return real;
    return real + std::chrono::hours(jumps_.fetch_add(1) + 1);
  }
  void sleep_for(duration d) override {
    const auto end = std::chrono::steady_clock::now() + d;
    while (!stopped_ && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() { stopped_ = true; }

 private:
  std::atomic<bool> stopped_ = false;
  std::atomic<long> jumps_ = 0;
};

}  // namespace ble_test
