// One worker thread that takes jobs in the order they are pushed and hands
// the results back to the window's thread, which collects them between
// frames. Font lookups and text shaping run here, so typing never waits for
// the font service or the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace tovira::ui {

template <class Job, class Result>
class WorkQueue {
 public:
  // `work` runs on the worker, one job at a time; `ready` runs on the worker
  // after each result (it must only wake the window's loop). The worker
  // starts with the first job.
  WorkQueue(std::function<Result(Job&)> work, std::function<void()> ready)
      : work_(std::move(work)), ready_(std::move(ready)) {}
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;
  // Destruction drops the jobs not started and waits for a running one.

  void push(Job job) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(job));
    }
    if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
    wake_.notify_one();
  }

  // The results finished since the last call, in job order.
  std::vector<Result> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
  }

 private:
  void run(std::stop_token stop) {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, stop, [this] { return !pending_.empty(); });
        if (stop.stop_requested()) return;
        job = std::move(pending_.front());
        pending_.pop_front();
      }
      Result result = work_(job);
      {
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(result));
      }
      ready_();
    }
  }

  std::function<Result(Job&)> work_;
  std::function<void()> ready_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> pending_;
  std::vector<Result> done_;
  std::jthread worker_;  // last: stopped and joined before the rest goes
};

}  // namespace tovira::ui
