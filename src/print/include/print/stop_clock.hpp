// The clock of a job the window can stop. While it runs out with the stop
// (the start), sleeps end at once once the stop is requested and every later
// reading of the time is an hour past the one before, so each wait and
// deadline of the running step expires on its next check and the job
// unwinds through its ordinary time limits: the way to stop the parts that
// take no stop token (opening the transport, the handshake, a Bluetooth LE
// scan).
//
// The print sequence is stopped through its token instead, and must then
// still close the printer's job with a print end of its own short bound,
// on time that has not run out. So the job calls keep_time() before the
// sequence starts; from then on the clock reads its base, stop or no stop.
#pragma once

#include <atomic>
#include <stop_token>

#include "labelprinter/clock.hpp"

namespace tovira {

class StopClock final : public labelprinter::Clock {
 public:
  // `base` (real time unless a test says otherwise) must outlive the clock.
  StopClock(labelprinter::Clock& base, std::stop_token stop) : base_(base), stop_(std::move(stop)) {}
  explicit StopClock(std::stop_token stop) : StopClock(labelprinter::steady_clock(), std::move(stop)) {}

  // From now on the stop no longer runs the clock out. Thread-safe.
  void keep_time() { running_out_ = false; }

  time_point now() override {
    const auto base = base_.now();
    if (!stopped()) return base;
    return base + kJump * (jumps_.fetch_add(1) + 1);
  }

  void sleep_for(duration d) override {
    if (running_out_) {
      (void)base_.wait_for(d, stop_);
    } else {
      base_.sleep_for(d);
    }
  }

  bool wait_for(duration d, std::stop_token stop) override {
    if (stopped()) return !stop.stop_requested();
    return base_.wait_for(d, std::move(stop));
  }

  // Background waits (the transport's heartbeat) keep to the base's time:
  // once the job is stopped its jumping readings would otherwise let them
  // spin. They end with their own stop, when the transport goes.
  bool sleep_until(time_point deadline, std::stop_token stop) override {
    return base_.sleep_until(deadline, std::move(stop));
  }

 private:
  bool stopped() const { return running_out_ && stop_.stop_requested(); }

  static constexpr std::chrono::hours kJump{1};
  labelprinter::Clock& base_;
  std::stop_token stop_;
  std::atomic<bool> running_out_ = true;
  std::atomic<long> jumps_{0};
};

}  // namespace tovira
