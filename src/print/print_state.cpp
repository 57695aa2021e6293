#include "print/print_state.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <utility>

#include "label/label_layout.hpp"
#include "print/discovery.hpp"
#include "print/last_printer.hpp"
#include "print/print_job.hpp"
#include "print/print_with_transport.hpp"
#include "print/stop_clock.hpp"

namespace tovira {

bool PrintStatus::busy() const {
  return kind == Kind::Scanning || kind == Kind::Connecting || kind == Kind::Sending || kind == Kind::Printing;
}

std::string print_done_message(std::uint16_t copies) {
  if (copies <= 1) return std::string(kPrintDoneMessage);
  return std::to_string(copies) + " labels printed.";
}

std::string PrintStatus::line() const {
  switch (kind) {
    case Kind::Idle: return {};
    case Kind::Scanning: return "Scanning for Niimbot printers\u2026";
    case Kind::Connecting: return "Connecting to the printer\u2026";
    case Kind::Sending: return "Sending label data\u2026";
    case Kind::Printing: return "Printing " + std::to_string(page) + " of " + std::to_string(copies) + "\u2026";
    case Kind::Done:
    case Kind::Failed:
    case Kind::Notice: return text;
  }
  return {};
}

PrintSeams default_print_seams() {
  return {
      .memory_dir = config_dir(),
      .discovery = platform_discovery(),
      .print = [](std::string_view address, const QrImage& qr, std::uint8_t density, LabelPreset preset,
                  std::string_view first, std::string_view last, std::string_view phone, const JobControl& job) {
        // print_label stops the job through job.stop on real time.
        return print_label(address, qr, density, preset, first, last, phone, labelprinter::steady_clock(), job);
      },
  };
}

PrintState::PrintState() : PrintState(default_print_seams()) {}

PrintState::PrintState(PrintSeams seams) : seams_(std::move(seams)) {
  RememberedPrinter remembered = read_remembered_printer(seams_.memory_dir);
  selected = std::move(remembered.address);
  remembered_preset = remembered.preset;
}

void PrintState::drain_messages(const std::function<void()>& request_repaint) {
  while (receiver) {
    auto message = receiver->try_receive();
    if (!message) {
      if (message.error() == TryReceiveError::Empty) return;
      receiver.reset();
      scan_anchor_.reset();
      if (status.busy()) status = PrintStatus::failed(std::string(kWorkerStoppedMessage));
      return;
    }
    // A pick the user made from the partial list wins over the address the
    // scan started from.
    const auto choice_base = [&] {
      return scan_anchor_ && selected == progress_choice_ ? *scan_anchor_ : selected;
    };
    if (auto* progress = std::get_if<ScanProgress>(&*message)) {
      scan_anchor_ = choice_base();
      devices = std::move(progress->devices);
      selected = choose_device(devices, *scan_anchor_);
      progress_choice_ = selected;
    } else if (auto* found = std::get_if<std::vector<PrinterDeviceEntry>>(&*message)) {
      const std::string base = choice_base();
      scan_anchor_.reset();
      devices = std::move(*found);
      selected = choose_device(devices, base);
      if (status.kind == PrintStatus::Kind::Scanning) status = PrintStatus::idle();
    } else {
      auto& next = std::get<PrintStatus>(*message);
      if (!next.busy()) scan_anchor_.reset();
      status = std::move(next);
    }
    if (request_repaint) request_repaint();
  }
}

// Starting a worker is the one thing the panel cannot do without; a thread
// that cannot be started stops the program. The previous worker has sent its
// final message by now (both buttons wait for it), so joining it is short.
template <class Body>
void PrintState::start_worker(Body body) {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
  try {
    worker_ = std::jthread(std::move(body));
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "could not start worker thread: %s\n", error.what());
    std::abort();
  }
}

void PrintState::start_scan(std::function<void()> request_repaint) {
  auto [sender, rx] = make_channel<WorkerMessage>();
  receiver.emplace(std::move(rx));
  scan_anchor_.reset();
  last_worker = Worker::Scan;
  status = PrintStatus::scanning();
  start_worker([sender = std::move(sender), discovery = seams_.discovery,
                repaint = std::move(request_repaint)](std::stop_token stop) mutable {
    auto send = [&](WorkerMessage message) {
      sender.send(std::move(message));  // a dropped receiver is no reason to stop
      if (repaint) repaint();
    };
    try {
      auto usb = scan_devices(discovery.list_ports, std::cerr);
      std::vector<PrinterDeviceEntry> found = usb ? std::move(*usb) : std::vector<PrinterDeviceEntry>{};
      if (!found.empty()) send(ScanProgress{found});

      StopClock clock(stop);
      std::expected<std::vector<PrinterDeviceEntry>, std::string> ble;
      std::vector<PrinterDeviceEntry> heard;
      const auto on_heard = [&](PrinterDeviceEntry entry) {
        heard.push_back(std::move(entry));
        send(ScanProgress{merge_devices(found, heard)});
        return !stop.stop_requested();
      };
      if (!stop.stop_requested()) ble = scan_ble_devices(discovery.scan_ble, clock, on_heard);
      if (stop.stop_requested()) {
        send(PrintStatus::failed(std::string(kScanCancelledMessage)));
        return;
      }
      found = merge_devices(std::move(found), ble ? *ble : std::vector<PrinterDeviceEntry>{});
      if (found.empty()) {
        send(PrintStatus::failed(no_printers_message(ble ? std::nullopt : std::optional(ble.error()))));
        return;
      }
      sender.send(std::move(found));
      if (!ble) sender.send(PrintStatus::notice(std::move(ble.error())));
      if (repaint) repaint();
    } catch (...) {
      // A worker that fails this way ends without a final message; the
      // panel notices when the channel closes.
    }
  });
}

void PrintState::start_print(const QrImage& qr, LabelPreset preset, std::string first, std::string last,
                             std::string phone, std::function<void()> request_repaint) {
  last_worker = Worker::Print;
  // The panel disables its button for such codes; this stops every other way in.
  if (QrPrintCheck check = check_qr_print(preset, qr.width, qr.height, first, last); !check.printable()) {
    status = PrintStatus::failed(std::move(check.message));
    return;
  }
  auto [sender, rx] = make_channel<WorkerMessage>();
  receiver.emplace(std::move(rx));
  scan_anchor_.reset();
  status = PrintStatus::connecting();
  start_worker([sender = std::move(sender), print = seams_.print, repaint = std::move(request_repaint),
                memory_dir = seams_.memory_dir, address = selected, qr, first = std::move(first),
                last = std::move(last), phone = std::move(phone), preset, density = density,
                copies = std::clamp<std::uint16_t>(copies, 1, kMaxCopies)](std::stop_token stop) mutable {
    auto report = [&](PrintStatus next) {
      sender.send(std::move(next));  // a dropped receiver is no reason to stop
      if (repaint) repaint();
    };
    try {
      report(PrintStatus::connecting());
      report(PrintStatus::sending());
      JobControl job{.copies = copies, .stop = stop, .on_pages = {}};
      // One label needs no count; for several the line follows the printer's.
      if (copies > 1) {
        job.on_pages = [&](std::uint16_t printed, std::uint16_t total) {
          if (printed < total) report(PrintStatus::printing(static_cast<std::uint16_t>(printed + 1), total));
        };
      }
      auto printed = print(address, qr, density, preset, first, last, phone, job);
      if (printed) {
        // The printer this job reached and the size of its roll, whatever is
        // selected by now; written here because the write waits for the disk.
        write_remembered_printer({address, preset}, memory_dir);
        report(PrintStatus::done(print_done_message(copies)));
      } else {
        // The job's own word, also after a stop: it says "Print cancelled."
        // only once the printer has let go of the job.
        report(PrintStatus::failed(printed.error()));
      }
    } catch (...) {
      // Ends without a final message: the panel shows that the worker stopped.
    }
  });
}

void PrintState::cancel() { worker_.request_stop(); }

}  // namespace tovira
