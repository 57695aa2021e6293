// A clock for jobs against real processes: it runs `factor` times faster
// than real time, so the job's 5-second answer deadlines, its settle pause
// and its status polls all shrink alike while real answers still arrive.
#pragma once

#include <chrono>
#include <thread>

#include "labelprinter/clock.hpp"

namespace tovira::testing {

class FastClock final : public labelprinter::Clock {
 public:
  explicit FastClock(int factor = 5) : factor_(factor) {}

  time_point now() override { return time_point{} + (std::chrono::steady_clock::now() - start_) * factor_; }
  void sleep_for(duration d) override { std::this_thread::sleep_for(d / factor_); }

 private:
  const int factor_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tovira::testing
