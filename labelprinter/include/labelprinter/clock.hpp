// Time as a seam. Everything in the driver that sleeps or waits for a
// deadline takes a Clock, so tests can run a whole print job, with its
// 45-second status polling, in milliseconds.
#pragma once

#include <chrono>
#include <mutex>
#include <stop_token>
#include <vector>

namespace labelprinter {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual time_point now() = 0;
  virtual void sleep_for(duration d) = 0;

  // Waits until this clock reads `deadline` or `stop` is requested, whichever
  // comes first; false when stopped. Background threads wait this way so
  // that stopping them never waits out a period. The default looks at now()
  // every few real milliseconds, which suits clocks whose time jumps.
  virtual bool sleep_until(time_point deadline, std::stop_token stop);

  // A pause of `d` on this clock that a stop cuts short; false when `stop`
  // was requested before or during it. The print sequence pauses this way,
  // so that a cancelled job stops waiting at once. Defaults to sleep_for
  // when no stop can come, else to sleep_until.
  virtual bool wait_for(duration d, std::stop_token stop);
};

// The real clock: std::chrono::steady_clock and std::this_thread::sleep_for;
// sleep_until wakes the moment a stop is requested.
Clock& steady_clock();

// A clock for tests: time stands still except when something sleeps on it or
// the test calls advance(). Every sleep_for and every wait_for not cut short
// by its stop is recorded and advances time at once; sleep_until is not (it
// waits for advance() or a stop). Thread-safe.
class ManualClock final : public Clock {
 public:
  time_point now() override;
  void sleep_for(duration d) override;  // advances time at once, never blocks
  bool wait_for(duration d, std::stop_token stop) override;  // the same, unless already stopped
  void advance(duration d);
  std::vector<duration> sleeps();       // copy of every sleep so far, in order

 private:
  std::mutex mutex_;
  time_point now_{};
  std::vector<duration> sleeps_;
};

}  // namespace labelprinter
