// What closing the window does to a Bluetooth LE job or scan that the radio
// never answers: runs one through the panel's PrintState with the production
// seams, waits, then drops the state (as the window does when it closes) and
// returns from main. Prints "stopping" to stderr at the moment of the drop;
// ble_stop.sh times from that line to the process's exit.
//
//   ble_stop print|scan SECONDS_BEFORE_STOP PRINTER_ADDRESS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "print/print_state.hpp"
#include "qr/qr_image.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s print|scan SECONDS_BEFORE_STOP PRINTER_ADDRESS\n", argv[0]);
    return 2;
  }
  const std::string_view mode = argv[1];
  const auto before_stop = std::chrono::milliseconds(static_cast<long>(std::atof(argv[2]) * 1000));

  tovira::PrintSeams seams = tovira::default_print_seams();
  seams.memory_dir = std::filesystem::temp_directory_path();
  auto state = std::make_unique<tovira::PrintState>(std::move(seams));
  if (mode == "print") {
    auto qr = tovira::render_qr("mailto:parent@example.com", tovira::QrBackground::Solid);
    if (!qr) return 1;
    state->selected = std::string("ble:") + argv[3];
    state->start_print(*qr, tovira::LabelPreset::Mm50x30, "Ada", "Lovelace", "", [] {});
  } else {
    state->start_scan([] {});
  }
  std::this_thread::sleep_for(before_stop);
  std::fprintf(stderr, "stopping\n");
  std::fflush(stderr);
  state.reset();  // stops and joins the worker
  return 0;
}
