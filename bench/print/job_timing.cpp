// Wall time of whole 50 x 30 mm print jobs through print_label against a
// printer on a serial port (labelprinter-sim in job_timing.sh), next to the
// waits the protocol itself mandates: the pause after the rows, the 300 ms
// between status polls and the transport's 2 ms burst pauses.
//
//   job_timing PORT [JOBS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/print_task.hpp"
#include "print/print_job.hpp"
#include "qr/qr_image.hpp"

namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::duration<double, std::milli>;

// The real clock, remembering every sleep.
class RecordingClock final : public labelprinter::Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(duration d) override {
    {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(d);
    }
    std::this_thread::sleep_for(d);
  }
  // The job's pauses that a stop could cut short: recorded the same way.
  bool wait_for(duration d, std::stop_token stop) override {
    if (stop.stop_requested()) return false;
    sleep_for(d);
    return true;
  }
  std::vector<duration> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(sleeps_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<duration> sleeps_;
};

constexpr const char* kUri =
    "mailto:?to=pd&subject=Ada%20Lovelace%20%E2%80%93%2014%20Dec%202026&body=Name%3A%20Ada%20Lovelace%0A"
    "Parent%3A%20Anne%20Lovelace%0APhone%3A%20%2B44%2020%207946%200000";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: job_timing PORT [JOBS]\n");
    return 2;
  }
  const std::string address = std::string("usb:") + argv[1];
  const int jobs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  auto qr = tovira::render_qr(kUri, tovira::QrBackground::Solid);
  if (!qr) {
    std::fprintf(stderr, "%s\n", qr.error().c_str());
    return 1;
  }

  const auto settle = labelprinter::rows_settle_time(354);
  RecordingClock clock;
  std::vector<double> overheads;
  for (int job = 1; job <= jobs; ++job) {
    const auto start = std::chrono::steady_clock::now();
    auto printed = tovira::print_label(address, *qr, 3, tovira::LabelPreset::Mm50x30, "Ada", "Lovelace", "", clock);
    const Ms wall = std::chrono::steady_clock::now() - start;
    if (!printed) {
      std::fprintf(stderr, "job %d failed: %s\n", job, printed.error().c_str());
      return 1;
    }
    int polls = 0, pauses = 0, settles = 0;
    Ms other{};
    Ms mandated{};
    for (auto sleep : clock.take()) {
      mandated += sleep;
      if (sleep == labelprinter::kPollInterval) {
        ++polls;
      } else if (sleep == settle) {
        ++settles;
      } else if (sleep == 2ms) {
        ++pauses;
      } else {
        other += sleep;
      }
    }
    const double overhead = (wall - mandated).count();
    overheads.push_back(overhead);
    std::printf("job %d: wall %.1f ms; mandated waits %.1f ms (settle %d x %lld ms, polls %d x 300 ms, "
                "burst pauses %d x 2 ms, other %.1f ms); overhead %.1f ms\n",
                job, wall.count(), mandated.count(), settles, static_cast<long long>(settle.count()), polls, pauses,
                other.count(), overhead);
  }
  std::ranges::sort(overheads);
  const double median = overheads[overheads.size() / 2];
  const double worst = overheads.back();
  std::printf("overhead over the mandated waits: median %.1f ms, worst %.1f ms (target <= 100 ms: %s)\n", median,
              worst, worst <= 100.0 ? "met" : "NOT met");
  return 0;
}
