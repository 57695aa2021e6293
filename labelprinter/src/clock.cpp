/*
 * Waiting on two kinds of clock: the system's monotonic one, and one that moves only when told to.
 * A timed wait goes through wait_for, where false means a stop came first. The manual clock sleeps
 * by moving its own time forward and recording the length, with one mutex guarding both.
 */
#include "labelprinter/clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace labelprinter {
namespace {

// How often the default sleep_until looks at a clock whose time may jump.
constexpr std::chrono::milliseconds kRecheck{20};

// Blocks for `real` of real time, or less when `stop` is requested.
void wait_real(std::chrono::steady_clock::duration real, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate is constantly false, so a spurious wake-up cannot end the wait early; only the
  // elapsed time or the stop does.
  wake.wait_for(lock, stop, real, [] { return false; });
}

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(duration d) override { std::this_thread::sleep_for(d); }
  bool sleep_until(time_point deadline, std::stop_token stop) override {
    wait_real(deadline - now(), stop);
    return !stop.stop_requested();
  }
};

}  // namespace

bool Clock::sleep_until(time_point deadline, std::stop_token stop) {
  for (;;) {
    if (stop.stop_requested()) return false;
    const auto current = now();
    if (current >= deadline) return true;
    // Moving a clock's time does not wake this wait, so it is sliced: with 3 s left it waits 20 ms
    // and looks again, with 5 ms left just 5 ms.
    wait_real(std::min<duration>(deadline - current, kRecheck), stop);
  }
}

bool Clock::wait_for(duration d, std::stop_token stop) {
  if (!stop.stop_possible()) {
    sleep_for(d);
    return true;
  }
  if (stop.stop_requested()) return false;
  return sleep_until(now() + d, std::move(stop));
}

Clock& steady_clock() {
  static SteadyClock clock;
  return clock;
}

Clock::time_point ManualClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::sleep_for(duration d) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back(d);
  now_ += d;
}

bool ManualClock::wait_for(duration d, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  sleep_for(d);
  return true;
}

void ManualClock::advance(duration d) {
  std::lock_guard lock(mutex_);
  now_ += d;
}

std::vector<Clock::duration> ManualClock::sleeps() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace labelprinter
