#include "print/print_state.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "print/discovery.hpp"
#include "print/memory.hpp"
#include "print/print_job.hpp"

namespace tovira {

namespace {


// Starting a worker is the one thing the panel cannot do without; a thread
// that cannot be started stops the program.
template <class Body>
void start_detached(Body body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "could not start worker thread: %s\n", error.what());
    std::abort();
  }
}

}  // namespace

bool PrintStatus::busy() const {
  return kind == Kind::Scanning || kind == Kind::Connecting || kind == Kind::Sending;
}

std::string PrintStatus::line() const {
  switch (kind) {
    case Kind::Idle: return {};
    case Kind::Scanning: return "Scanning for Niimbot printers\u2026";
    case Kind::Connecting: return "Connecting to the printer\u2026";
    case Kind::Sending: return "Sending label data\u2026";
    case Kind::Done:
    case Kind::Failed: return text;
  }
  return {};
}

PrintSeams default_print_seams() {
  return {
      .memory_dir = config_dir(),
      .scan = [] { return scan_devices(); },
      .print = [](std::string_view address, const QrImage& qr, std::uint8_t density, LabelPreset preset,
                  std::string_view first,
                  std::string_view last) { return print_label(address, qr, density, preset, first, last); },
  };
}

PrintState::PrintState() : PrintState(default_print_seams()) {}

PrintState::PrintState(PrintSeams seams) : selected(read_memory(seams.memory_dir)), seams_(std::move(seams)) {}

void PrintState::drain_messages(const std::function<void()>& request_repaint) {
  while (receiver) {
    auto message = receiver->try_receive();
    if (!message) {
      if (message.error() == TryReceiveError::Empty) return;
      receiver.reset();
      if (status.busy()) status = PrintStatus::failed(std::string(kWorkerStoppedMessage));
      return;
    }
    if (auto* found = std::get_if<std::vector<PrinterDeviceEntry>>(&*message)) {
      devices = std::move(*found);
      selected = choose_device(devices, selected);
      if (status.kind == PrintStatus::Kind::Scanning) status = PrintStatus::idle();
    } else {
      status = std::move(std::get<PrintStatus>(*message));
    }
    if (request_repaint) request_repaint();
  }
}

void PrintState::start_scan() {
  auto [sender, rx] = make_channel<WorkerMessage>();
  receiver.emplace(std::move(rx));
  status = PrintStatus::scanning();
  start_detached([sender = std::move(sender), scan = seams_.scan]() mutable {
    try {
      auto found = scan();
      if (found) {
        sender.send(std::move(*found));
      } else {
        sender.send(PrintStatus::failed(std::move(found.error())));
      }
    } catch (...) {
      // A worker that fails this way ends without a final message; the
      // panel notices when the channel closes.
    }
  });
}

void PrintState::start_print(const QrImage& qr, std::string first, std::string last,
                             std::function<void()> request_repaint) {
  auto [sender, rx] = make_channel<WorkerMessage>();
  receiver.emplace(std::move(rx));
  status = PrintStatus::connecting();
  start_detached([sender = std::move(sender), print = seams_.print, repaint = std::move(request_repaint),
                  memory_dir = seams_.memory_dir, address = selected, qr, first = std::move(first), last = std::move(last), preset = preset,
                  density = density]() mutable {
    auto report = [&](PrintStatus status) {
      sender.send(std::move(status));  // a dropped receiver is no reason to stop
      if (repaint) repaint();
    };
    try {
      report(PrintStatus::connecting());
      report(PrintStatus::sending());
      auto printed = print(address, qr, density, preset, first, last);
      // The printer this job reached, whatever is selected by now; written
      // here because the write waits for the disk.
      if (printed) write_memory(address, memory_dir);
      report(printed ? PrintStatus::done(std::string(kPrintDoneMessage)) : PrintStatus::failed(printed.error()));
    } catch (...) {
      // Ends without a final message: the panel shows that the worker stopped.
    }
  });
}

}  // namespace tovira
