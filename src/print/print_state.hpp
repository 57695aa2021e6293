// The print panel's state and its background workers. Everything here runs
// on the user-interface thread except the worker bodies, which share nothing
// with the panel but their channel.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "export/label.hpp"
#include "print/devices.hpp"
#include "print/worker_channel.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

struct QrState;

// What the panel's status line shows.
struct PrintStatus {
  enum class Kind : std::uint8_t { Idle, Scanning, Connecting, Sending, Done, Failed };

  Kind kind = Kind::Idle;
  std::string text;  // Done and Failed only

  static PrintStatus idle() { return {}; }
  static PrintStatus scanning() { return {Kind::Scanning, {}}; }
  static PrintStatus connecting() { return {Kind::Connecting, {}}; }
  static PrintStatus sending() { return {Kind::Sending, {}}; }
  static PrintStatus done(std::string text) { return {Kind::Done, std::move(text)}; }
  static PrintStatus failed(std::string text) { return {Kind::Failed, std::move(text)}; }

  // Scanning, Connecting or Sending: a worker is expected to report more.
  bool busy() const;

  // The status line: "Scanning for Niimbot printers…", "Connecting to the
  // printer…", "Sending label data…", the text of Done / Failed (drawn green /
  // red), or empty for Idle.
  std::string line() const;

  friend bool operator==(const PrintStatus&, const PrintStatus&) = default;
};

inline constexpr std::string_view kPrintDoneMessage = "Print job sent to the M2.";
inline constexpr std::string_view kWorkerStoppedMessage = "Print worker stopped unexpectedly.";

// What a worker sends: a status (print worker; scan worker on failure), or
// the printers a scan found.
using WorkerMessage = std::variant<PrintStatus, std::vector<PrinterDeviceEntry>>;

using ScanFunction = std::function<std::expected<std::vector<PrinterDeviceEntry>, std::string>()>;
using PrintFunction = std::function<std::expected<void, std::string>(
    std::string_view address, const QrImage& qr, std::uint8_t density, LabelPreset preset, std::string_view first,
    std::string_view last)>;

// The panel's links to the outside world, replaceable in tests. Both
// functions run on worker threads, so they must be safe to call there.
struct PrintSeams {
  std::filesystem::path memory_dir;  // holds "last-printer.txt"
  ScanFunction scan;                 // scan_devices in production
  PrintFunction print;               // print_label in production
};

// The production seams: config_dir(), scan_devices, print_label.
PrintSeams default_print_seams();

struct PrintState {
  // The channel of the most recently started worker; reset once that
  // channel is closed and drained.
  std::optional<Receiver<WorkerMessage>> receiver;
  PrintStatus status;
  std::vector<PrinterDeviceEntry> devices;  // the last successful scan
  std::string selected;                     // device address; empty = none
  LabelPreset preset = LabelPreset::Mm50x30;
  std::uint8_t density = 3;  // 1..5

  // Reads the remembered printer into `selected`; nothing else.
  PrintState();
  explicit PrintState(PrintSeams seams);

  // Step one of every frame. Applies every waiting message in the order sent,
  // calling request_repaint after each: a device list replaces `devices`,
  // selects by choose_device and ends Scanning. When the channel is closed and empty the receiver
  // is dropped, and a still-busy status becomes Failed with
  // kWorkerStoppedMessage. Never blocks.
  void drain_messages(const std::function<void()>& request_repaint);

  bool busy() const { return status.busy(); }

  // Starts a scan worker (replacing any earlier channel) and shows Scanning.
  // The worker does not ask for a repaint.
  void start_scan();

  // Starts a print worker with copies of `selected`, `qr`, the names,
  // `preset` and `density` as they are now, and shows Connecting. The worker
  // sends Connecting, Sending, then Done or Failed, asking request_repaint
  // (which must be callable from any thread) after each. Before Done it
  // remembers the address the job printed on (write_memory).
  void start_print(const QrImage& qr, std::string first, std::string last, std::function<void()> request_repaint);

  // Draws the panel; defined with the window's code.
  void ui(const QrState& qr, std::string_view first, std::string_view last,
          const std::function<void()>& request_repaint);

 private:
  PrintSeams seams_;
};

}  // namespace tovira
