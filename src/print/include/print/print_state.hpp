// The print panel's state and its background workers. Everything here runs
// on the user-interface thread except the worker bodies, which share nothing
// with the panel but their channel. The state owns its worker thread: it is
// asked to stop and joined when a new worker starts or the state goes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "label/label.hpp"
#include "print/devices.hpp"
#include "print/discovery.hpp"
#include "print/print_job.hpp"
#include "print/worker_channel.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// What the panel's status line shows.
struct PrintStatus {
  enum class Kind : std::uint8_t { Idle, Scanning, Connecting, Sending, Printing, Done, Failed, Notice };

  Kind kind = Kind::Idle;
  std::string text;  // Done, Failed and Notice only
  std::uint16_t page = 0;    // Printing only: the label coming out, 1..copies
  std::uint16_t copies = 0;  // Printing only

  static PrintStatus idle() { return {}; }
  static PrintStatus scanning() { return {Kind::Scanning, {}}; }
  static PrintStatus connecting() { return {Kind::Connecting, {}}; }
  static PrintStatus sending() { return {Kind::Sending, {}}; }
  static PrintStatus printing(std::uint16_t page, std::uint16_t copies) { return {Kind::Printing, {}, page, copies}; }
  static PrintStatus done(std::string text) { return {Kind::Done, std::move(text)}; }
  static PrintStatus failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  // Neither success nor failure, e.g. why Bluetooth LE was left out of a scan.
  static PrintStatus notice(std::string text) { return {Kind::Notice, std::move(text)}; }

  // Scanning, Connecting, Sending or Printing: a worker is expected to report
  // more.
  bool busy() const;

  // The status line: "Scanning for Niimbot printers…", "Connecting to the
  // printer…", "Sending label data…", "Printing 2 of 3…", the text of Done /
  // Failed / Notice (drawn green / red / plain), or empty for Idle.
  std::string line() const;

  friend bool operator==(const PrintStatus&, const PrintStatus&) = default;
};

inline constexpr std::string_view kPrintDoneMessage = "Print job sent to the M2.";
// kPrintDoneMessage for one copy, "3 labels printed." for several.
std::string print_done_message(std::uint16_t copies);
inline constexpr std::string_view kWorkerStoppedMessage = "Print worker stopped unexpectedly.";
inline constexpr std::string_view kScanCancelledMessage = "Scan cancelled.";

// The printers found so far by a scan that goes on (its USB part, while the
// Bluetooth LE scan runs).
struct ScanProgress {
  std::vector<PrinterDeviceEntry> devices;

  friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

// What a worker sends: a status (print worker; scan worker on failure or
// with a notice), the printers found so far, or every printer a scan found
// (its final result).
using WorkerMessage = std::variant<PrintStatus, std::vector<PrinterDeviceEntry>, ScanProgress>;

// The print job. Once `job.stop` is requested it should end where it is and
// say how ("Print cancelled." only when nothing is left printing), and it
// reports the printed count through `job.on_pages`. `phone` is the phone
// line to print, empty for none.
using PrintFunction = std::function<std::expected<void, std::string>(
    std::string_view address, const QrImage& qr, std::uint8_t density, LabelPreset preset, std::string_view first,
    std::string_view last, std::string_view phone, const JobControl& job)>;

// The panel's links to the outside world, replaceable in tests. Discovery
// and printing run on worker threads, so they must be safe to call there.
struct PrintSeams {
  std::filesystem::path memory_dir;  // holds "last-printer.txt"
  Discovery discovery;               // serial ports and the BLE scan in production
  PrintFunction print;               // print_label in production
};

// The production seams: config_dir(), platform_discovery(), print_label on
// a clock that runs out when the worker is stopped.
PrintSeams default_print_seams();

struct PrintState {
  // The channel of the most recently started worker; reset once that
  // channel is closed and drained.
  std::optional<Receiver<WorkerMessage>> receiver;
  PrintStatus status;
  std::vector<PrinterDeviceEntry> devices;  // the last successful scan
  std::string selected;                     // device address; empty = none
  std::uint8_t density = 3;  // 1..5
  std::uint16_t copies = 1;  // 1..kMaxCopies; not remembered between runs
  // Which kind of worker was started last, so the window can show a scan's
  // outcome by the printer list and a print's by the print button.
  enum class Worker : std::uint8_t { None, Scan, Print };
  Worker last_worker = Worker::None;
  // The label size the remembered printer last printed on, read at start for
  // the window to choose; nothing when unknown.
  std::optional<LabelPreset> remembered_preset;

  // Reads the remembered printer into `selected` and `remembered_preset`;
  // nothing else.
  PrintState();
  explicit PrintState(PrintSeams seams);
  PrintState(PrintState&&) = default;
  PrintState& operator=(PrintState&&) = default;
  // Stops a running worker and waits for it; its messages are dropped.
  ~PrintState() = default;

  // Step one of every frame. Applies every waiting message in the order sent,
  // calling request_repaint after each: a device list replaces `devices`,
  // selects by choose_device and ends Scanning (scan progress does the same
  // but Scanning goes on, and the final choice still starts from the address
  // selected before the scan unless the user picked another one meanwhile).
  // When the channel is closed and empty the receiver
  // is dropped, and a still-busy status becomes Failed with
  // kWorkerStoppedMessage. Never blocks.
  void drain_messages(const std::function<void()>& request_repaint);

  bool busy() const { return status.busy(); }

  // Starts a scan worker (replacing any earlier channel) and shows Scanning.
  // The worker lists the USB printers and sends them at once, then runs the
  // Bluetooth LE scan, sending the list so far again each time a printer is
  // heard; at the scan's end it sends every printer found, or the
  // no-printers message; when Bluetooth LE fails it adds a notice saying
  // why. It calls request_repaint (from its own thread) after each.
  void start_scan(std::function<void()> request_repaint = {});

  // Starts a print worker with copies of `selected`, `qr`, `preset`, the
  // names, the phone line (label_phone_line; empty for none), `density` and
  // `copies` as they are now, and shows Connecting. The
  // worker sends Connecting, Sending, for several copies Printing as the
  // printer counts them out, then Done or Failed, asking request_repaint
  // (which must be callable from any thread) after each. Before Done it
  // remembers the address the job printed on and `preset`
  // (write_remembered_printer). A code
  // too dense to print on `preset` (check_qr_print) starts nothing: the
  // status becomes Failed with the check's refusal.
  void start_print(const QrImage& qr, LabelPreset preset, std::string first, std::string last, std::string phone,
                   std::function<void()> request_repaint);

  // Asks the running worker to stop. A print ends where it is (its waits end
  // at once), closes the printer's job with print end if a page was under
  // way, and reports "Print cancelled." (or, when the printer did not
  // acknowledge the end, a failure that says so); a scan reports
  // kScanCancelledMessage. The status stays busy until the worker reports.
  void cancel();

 private:
  template <class Body>
  void start_worker(Body body);

  PrintSeams seams_;
  // While a scan goes on: the address its choice starts from, and what the
  // last progress message selected (anything else was the user's pick).
  std::optional<std::string> scan_anchor_;
  std::string progress_choice_;
  std::jthread worker_;  // last member: stopped and joined first
};

}  // namespace tovira
