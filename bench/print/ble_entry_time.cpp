// Time from "Scan for printers" to a Bluetooth LE printer's entry in the
// print panel's list, against the fake BlueZ on a private bus. The panel is
// driven as the window drives it: start_scan, then one drain per frame
// (every 16 ms) until the entry is listed. Prints one line per run and the
// median.
//
//   ble_entry_time [RUNS] [SECONDS_UNTIL_HEARD]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fake_bluez.hpp"
#include "print/print_state.hpp"

int main(int argc, char** argv) {
  using namespace std::chrono;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string heard_after = argc > 2 ? argv[2] : "0";
  std::vector<double> times;
  for (int run = 1; run <= runs; ++run) {
    auto fake = ble_test::FakeBluez::start({"--appear-after", heard_after});
    if (!fake) return 1;
    tovira::PrintState state(tovira::PrintSeams{
        .memory_dir = std::filesystem::temp_directory_path() / "tovira-ble-entry-time",
        .discovery = tovira::platform_discovery(),
        .print = {}});
    const auto start = steady_clock::now();
    state.start_scan([] {});
    const auto give_up = start + seconds(10);
    while (std::ranges::none_of(state.devices, [](const auto& d) { return d.address.starts_with("ble:"); }) &&
           steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(16));
      state.drain_messages([] {});
    }
    const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
    const bool listed = std::ranges::any_of(state.devices, [](const auto& d) { return d.address.starts_with("ble:"); });
    std::printf("run %d: %s after %.0f ms (scan still running: %s)\n", run, listed ? "entry listed" : "no entry", ms,
                state.busy() ? "yes" : "no");
    if (!listed) return 1;
    times.push_back(ms);
  }
  std::ranges::sort(times);
  std::printf("printer heard %s s into the scan: entry listed after median %.0f ms (min %.0f, max %.0f) over %d runs\n",
              heard_after.c_str(), times[times.size() / 2], times.front(), times.back(), runs);
  return 0;
}
