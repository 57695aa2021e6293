// Real time that runs out when a worker is asked to stop: sleeps end at once
// and every later reading of the time is an hour past the one before, so each
// wait and deadline of a running job expires on its next check and the job
// unwinds through its ordinary time limits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "labelprinter/clock.hpp"

namespace tovira {

class StopClock final : public labelprinter::Clock {
 public:
  explicit StopClock(std::stop_token stop) : stop_(std::move(stop)) {}

  time_point now() override {
    const auto real = std::chrono::steady_clock::now();
    if (!stop_.stop_requested()) return real;
    return real + kJump * (jumps_.fetch_add(1) + 1);
  }

  void sleep_for(duration d) override {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop_, d, [] { return false; });
  }

 private:
  static constexpr std::chrono::hours kJump{1};
  std::stop_token stop_;
  std::atomic<long> jumps_{0};
};

}  // namespace tovira
