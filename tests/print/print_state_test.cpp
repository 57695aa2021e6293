// The print panel's logic without a display: draining the worker channel,
// status transitions, the device choice, the remembered printer, and the
// scan and print workers with injected discoveries and print functions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "label/label_settings.hpp"
#include "print/last_printer.hpp"
#include "print/print_state.hpp"
#include "print/stop_clock.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using Kind = PrintStatus::Kind;

// Reads in binary so that line ends are compared byte for byte. A file that is not there gives
// "<missing>", which keeps it apart from an empty file, whose text is "".
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a memory directory of its own, and helpers that play the two sides of the print
// panel: run_frames_until_closed() stands for the window that drains messages frame by frame, and
// listen() stands for a worker that sends them.
class PrintStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name together keep tests that run at the same time from reading
    // each other's remembered printer.
    dir_ = std::filesystem::temp_directory_path() /
           ("tovira-print-state-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Tests that leave both functions empty must not start a scan or a print that would need them;
  // they feed the state through listen() instead.
  PrintSeams seams(Discovery discovery = {}, PrintFunction print = {}) const {
    return {.memory_dir = dir_, .discovery = std::move(discovery), .print = std::move(print)};
  }
  std::string memory() const { return read_file(dir_ / "last-printer.txt"); }

  // Frames until the worker's channel is closed and drained (real time,
  // polled; a generous cap keeps a broken worker from hanging the test).
  static void run_frames_until_closed(PrintState& state, const std::function<void()>& repaint = [] {}) {
    // The steady clock is used so that a change of the system time cannot shorten or stretch the
    // ten seconds.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (state.receiver && std::chrono::steady_clock::now() < give_up) {
      state.drain_messages(repaint);
      std::this_thread::sleep_for(1ms);
    }
    // A fatal assertion leaves just this helper, not the test that called it, so the caller's own
    // checks still run after a timeout.
    ASSERT_FALSE(state.receiver) << "worker did not finish";
  }

  // A channel as a worker would hold it, installed in `state`.
  static Sender<WorkerMessage> listen(PrintState& state) {
    // The caller decides how long the worker "lives": the channel stays open while the returned
    // sender exists and closes when it is destroyed or closed.
    auto [sender, receiver] = make_channel<WorkerMessage>();
    state.receiver.emplace(std::move(receiver));
    // A structured binding is not moved implicitly on return, so without std::move this would
    // return a copy of the sender.
    return std::move(sender);
  }

  std::filesystem::path dir_;
};

const std::vector<PrinterDeviceEntry> kTwoPrinters{{"Niimbot USB (COM3)", "usb:COM3"},
                                                   {"Niimbot USB (COM4)", "usb:COM4"}};

using labelprinter::BleDevice;
using labelprinter::NiimbotError;
using labelprinter::SerialDevice;
using BleResult = labelprinter::Result<std::vector<BleDevice>>;

// A Bluetooth LE scan that finds nothing.
struct NoBle {
  // An empty list is a success, not an error. The difference matters to the scan: finding nothing
  // over Bluetooth leaves the status idle when USB printers are listed, while an error adds a
  // notice.
  BleResult operator()(labelprinter::Clock&, const labelprinter::BleFoundHandler&) const { return std::vector<BleDevice>{}; }
};

// Builds a discovery with fixed results. The ports are captured by value because the scan worker
// calls the function on its own thread, possibly after the arguments here are gone.
Discovery discovery(std::vector<SerialDevice> ports, BleScanner ble) {
  return {.list_ports = [ports] { return labelprinter::Result<std::vector<SerialDevice>>(ports); },
          .scan_ble = std::move(ble)};
}

// The four working kinds are busy and have fixed texts, with the counts filled in for printing.
// Done and failed are not busy and show the text they were given unchanged.
TEST(PrintStatus, StatusLineAndBusyByKind) {
  const struct {
    PrintStatus status;
    std::string line;
    bool busy;
  } cases[] = {
      {PrintStatus::idle(), "", false},
      {PrintStatus::scanning(), "Scanning for Niimbot printers\u2026", true},
      {PrintStatus::connecting(), "Connecting to the printer\u2026", true},
      {PrintStatus::sending(), "Sending label data\u2026", true},
      {PrintStatus::printing(2, 3), "Printing 2 of 3\u2026", true},
      {PrintStatus::done("Print job sent to the M2."), "Print job sent to the M2.", false},
      {PrintStatus::failed("Print failed: x"), "Print failed: x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.status.line(), c.line);
    EXPECT_EQ(c.status.busy(), c.busy);
  }
}

TEST(WorkerChannel, EmptyWhileASenderLivesClosedOnceAllAreGoneAndDrained) {
  auto [sender, receiver] = make_channel<int>();
  // The copy holds the channel open on its own after the first sender has moved into the thread
  // and gone with it, so closing has to wait for the last sender.
  auto copy = sender;
  EXPECT_EQ(receiver.try_receive().error(), TryReceiveError::Empty);
  // Joining at once puts 1, 2 and 3 in the queue before the test reads on, so the reads below need
  // no waiting or polling.
  std::jthread([s = std::move(sender)] {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(s.send(i));
  }).join();
  copy.close();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(receiver.try_receive(), i);
  // Closed is reported only after the three queued numbers have been taken out; a receiver that
  // reported it sooner would lose a worker's last messages.
  EXPECT_EQ(receiver.try_receive().error(), TryReceiveError::Closed);
}

TEST(WorkerChannel, SendingToADroppedReceiverFailsQuietly) {
  // The binding itself lives to the end of the test, so the receiver is moved into a variable that
  // dies at the closing brace below. send() then answers false and does not throw.
  auto [sender, receiver] = make_channel<int>();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(1));
}

TEST_F(PrintStateTest, StartsWithTheRememberedPrinterAndDefaults) {
  // This form stores an address without a label size, so the state starts with a printer but no
  // remembered preset.
  write_last_printer("usb:COM7", dir_);
  PrintState state(seams());
  EXPECT_EQ(state.selected, "usb:COM7");
  EXPECT_EQ(state.remembered_preset, std::nullopt);
  write_remembered_printer({"usb:COM8", LabelPreset::Mm40x30}, dir_);
  // The memory is read when a state is constructed, so a second state is needed to see the new
  // file.
  EXPECT_EQ(PrintState(seams()).remembered_preset, LabelPreset::Mm40x30);
  EXPECT_EQ(state.status, PrintStatus::idle());
  EXPECT_TRUE(state.devices.empty());
  EXPECT_FALSE(state.receiver);
  EXPECT_EQ(LabelSettings{}.preset, LabelPreset::Mm50x30);
  EXPECT_EQ(state.density, 3);
}

TEST_F(PrintStateTest, AppliesEveryWaitingMessageInOrderWithARepaintEach) {
  PrintState state(seams());
  state.selected = "usb:COM3";
  // Set by hand to what start_print() would have left, since no worker is started here.
  state.status = PrintStatus::connecting();
  auto sender = listen(state);
  sender.send(PrintStatus::connecting());
  sender.send(PrintStatus::sending());
  sender.send(PrintStatus::failed("Print failed: paper out"));

  std::vector<Kind> seen;
  // The callback reads the status at the time of the call, so the recorded kinds show that each
  // message is applied before its repaint, and that messages are not merged into the last one.
  state.drain_messages([&] { seen.push_back(state.status.kind); });
  EXPECT_EQ(seen, (std::vector{Kind::Connecting, Kind::Sending, Kind::Failed}));
  EXPECT_EQ(state.status, PrintStatus::failed("Print failed: paper out"));
  EXPECT_TRUE(state.receiver);  // the sender still lives
  EXPECT_EQ(memory(), "<missing>");  // nothing remembered after a failure

  // Were the callback run for an empty channel, it would push a fourth entry.
  state.drain_messages([&] { seen.push_back(Kind::Idle); });
  EXPECT_EQ(seen.size(), 3u);  // an empty channel asks for no repaint
}

TEST_F(PrintStateTest, DoneArrivingWithTheCloseIsApplied) {
  PrintState state(seams());
  state.selected = "usb:COM3";
  state.status = PrintStatus::sending();
  {
    // The sender dies at the end of this block, so the first drain meets both a waiting message
    // and a closed channel. It must apply the message before it acts on the close.
    auto sender = listen(state);
    sender.send(PrintStatus::done("Print job sent to the M2."));
  }
  int repaints = 0;
  state.drain_messages([&] { ++repaints; });
  EXPECT_EQ(state.status, PrintStatus::done("Print job sent to the M2."));
  // One repaint for the message and none for the close, because the status was already final when
  // the channel closed.
  EXPECT_EQ(repaints, 1);
  EXPECT_FALSE(state.receiver);
  EXPECT_EQ(memory(), "<missing>");  // the print worker remembers, not the window's thread
}

TEST_F(PrintStateTest, AWorkerEndingWithoutAFinalMessageIsReportedOnceItsChannelCloses) {
  PrintState state(seams());
  state.status = PrintStatus::connecting();
  auto sender = listen(state);
  sender.send(PrintStatus::connecting());
  sender.send(PrintStatus::sending());
  // Both messages are applied while the sender is still alive, which leaves the status busy. A
  // busy status is normal until the channel closes.
  state.drain_messages([] {});
  EXPECT_EQ(state.status.line(), "Sending label data\u2026");

  sender.close();
  state.drain_messages([] {});
  // A close while the status is still busy means that no result will come. Without this failure
  // the panel would stay busy for good; after a final status, as in the test above, the close
  // changes nothing.
  EXPECT_EQ(state.status, PrintStatus::failed("Print worker stopped unexpectedly."));
  EXPECT_FALSE(state.receiver);
}

// The rule is: keep the selected address if it is in the new list, otherwise take the first entry.
// With COM7 selected and just COM9 listed the selection becomes COM9; with COM4 selected and COM3
// and COM4 listed it stays COM4.
TEST_F(PrintStateTest, ADeviceListSelectsByTheChoosingRuleAndEndsScanning) {
  const struct {
    const char* name;
    std::string selected_before;
    std::vector<PrinterDeviceEntry> devices;
    std::string selected_after;
  } cases[] = {
      {"remembered and listed", "usb:COM4", kTwoPrinters, "usb:COM4"},
      {"remembered but gone", "usb:COM7", {{"Niimbot USB (COM9)", "usb:COM9"}}, "usb:COM9"},
      {"Bluetooth address replaced", "C0:11:22:33:44:55", kTwoPrinters, "usb:COM3"},
      {"nothing before", "", kTwoPrinters, "usb:COM3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintState state(seams());
    state.selected = c.selected_before;
    state.status = PrintStatus::scanning();
    // The sender is a temporary that dies at the end of this statement, so the list and the close
    // arrive together in the single drain below.
    listen(state).send(c.devices);
    state.drain_messages([] {});
    EXPECT_EQ(state.devices, c.devices);
    EXPECT_EQ(state.selected, c.selected_after);
    EXPECT_EQ(state.status, PrintStatus::idle());
    EXPECT_FALSE(state.receiver);
    EXPECT_EQ(memory(), "<missing>");  // a scan remembers nothing
  }
}

TEST_F(PrintStateTest, ScanWorkerDeliversTheDevices) {
  // The scan turns a port name into an entry: "COM3" becomes the label "Niimbot USB (COM3)" and
  // the address "usb:COM3", which is what kTwoPrinters holds.
  PrintState state(seams(discovery({{"COM3", "USB 3513:0002"}, {"COM4", "USB 3513:0002"}}, NoBle{})));
  state.start_scan();
  EXPECT_EQ(state.status.line(), "Scanning for Niimbot printers\u2026");
  EXPECT_TRUE(state.busy());
  run_frames_until_closed(state);
  EXPECT_EQ(state.devices, kTwoPrinters);
  EXPECT_EQ(state.selected, "usb:COM3");
  EXPECT_EQ(state.status, PrintStatus::idle());
}

TEST_F(PrintStateTest, AFailedScanKeepsTheDevicesAndTheSelection) {
  // A port is present, but its hardware id is not one the scan takes for a Niimbot printer, so the
  // result is the same as with no port at all.
  PrintState state(seams(discovery({{"COM4", "USB 1a86:7523"}}, NoBle{})));
  // The list and the selection are filled beforehand so that a failed scan that cleared them would
  // show.
  state.devices = kTwoPrinters;
  state.selected = "usb:COM4";
  state.start_scan();
  run_frames_until_closed(state);
  EXPECT_EQ(state.status,
            PrintStatus::failed("No Niimbot printers found. Connect USB-C or ensure Bluetooth is on."));
  EXPECT_EQ(state.devices, kTwoPrinters);
  EXPECT_EQ(state.selected, "usb:COM4");
}

// What the injected print function saw.
struct Job {
  // The print function receives its texts as string views, so the record keeps copies that stay
  // valid after the call returns.
  std::string address;
  QrImage qr;
  std::uint8_t density = 0;
  LabelPreset preset{};
  std::string first, last, phone;
};

TEST_F(PrintStateTest, PrintWorkerUsesTheSettingsOfTheClickAndRemembersTheSelectionAtDone) {
  // The job record is written on the worker's thread and read on the test's, hence the mutex.
  // These locals are declared before the state because the print function refers to them: the
  // state is destroyed first, and its destructor joins the worker.
  std::mutex mutex;
  Job job;
  std::atomic<int> worker_repaints = 0;
  // Holds the worker inside the print function until the test has changed the panel's settings, so
  // that the changes surely fall within the job.
  std::atomic<bool> release = false;
  PrintState state(seams({}, [&](std::string_view address, const QrImage& qr, std::uint8_t density,
                                 LabelPreset preset, std::string_view first, std::string_view last,
                                 std::string_view phone, const JobControl&) {
    {
      std::lock_guard lock(mutex);
      job = {std::string(address), qr, density, preset, std::string(first), std::string(last), std::string(phone)};
    }
    while (!release) std::this_thread::sleep_for(1ms);
    return std::expected<void, std::string>();
  }));
  state.selected = "usb:COM3";
  state.density = 5;
  LabelSettings settings;
  settings.preset = LabelPreset::Mm40x40;
  const QrImage qr{1, 1, {labelprinter::kOpaqueBlack}};
  // This callback runs on the worker's side, once for each message it sends, to wake the window.
  // It is separate from the one given to drain_messages(), which runs as a message is applied.
  state.start_print(qr, settings.preset, "Ada", "Lovelace", "(503) 555-0199", [&] { ++worker_repaints; });
  EXPECT_EQ(state.status, PrintStatus::connecting());

  // The user changes everything while the job runs.
  state.selected = "usb:COM4";
  state.density = 1;
  settings.preset = LabelPreset::Mm25x25QrOnly;
  std::vector<Kind> seen;
  const auto record = [&] { seen.push_back(state.status.kind); };
  // Connecting and Sending must both arrive while the job is still held, which shows that the
  // worker announces Sending without waiting for the print function to return.
  while (seen.size() < 2) {
    state.drain_messages(record);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(state.status.line(), "Sending label data\u2026");
  release = true;
  run_frames_until_closed(state, record);

  EXPECT_EQ(seen, (std::vector{Kind::Connecting, Kind::Sending, Kind::Done}));
  // One wake-up each for Connecting, Sending and Done.
  EXPECT_EQ(worker_repaints, 3);
  EXPECT_EQ(state.status, PrintStatus::done("Print job sent to the M2."));
  // The printer and label size the job used, not the ones selected since.
  EXPECT_EQ(memory(), "usb:COM3\nlabel: 40x40\n");
  std::lock_guard lock(mutex);
  EXPECT_EQ(job.address, "usb:COM3");
  EXPECT_EQ(job.qr, qr);
  EXPECT_EQ(job.density, 5);
  EXPECT_EQ(job.preset, LabelPreset::Mm40x40);
  EXPECT_EQ(job.first, "Ada");
  EXPECT_EQ(job.phone, "(503) 555-0199");
  EXPECT_EQ(job.last, "Lovelace");
}

// The copy count reaches the job; the status line follows the printer's
// count and the success line counts the labels.
TEST_F(PrintStateTest, CopiesReachTheJobAndTheStatusFollowsThePrintersCount) {
  const struct {
    std::uint16_t copies;  // as set in the panel
    std::uint16_t sent;    // what the job gets
    // An empty list means the lines are not compared, as in the case that just checks the limit on
    // copies.
    std::vector<std::string> lines;
  } cases[] = {
      {1, 1, {"Connecting to the printer\u2026", "Sending label data\u2026", "Print job sent to the M2."}},
      {3, 3,
       {"Connecting to the printer\u2026", "Sending label data\u2026", "Printing 1 of 3\u2026", "Printing 2 of 3\u2026",
        "Printing 3 of 3\u2026", "3 labels printed."}},
      {500, kMaxCopies, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copies);
    std::atomic<std::uint16_t> sent = 0;
    PrintState state(seams({}, [&](auto, auto, auto, auto, auto, auto, auto, const JobControl& job) {
      // The request for 500 copies is cut down to kMaxCopies before the job sees it, and the print
      // still goes ahead.
      sent = job.copies;
      // The printer's count as the status poll sees it.
      for (std::uint16_t printed = 0; printed <= job.copies && job.on_pages; ++printed) job.on_pages(printed, job.copies);
      return std::expected<void, std::string>();
    }));
    state.selected = "usb:COM3";
    state.copies = c.copies;
    // An empty repaint callback is allowed; the worker then has nobody to wake and the test finds
    // the messages by polling.
    state.start_print(QrImage{}, LabelPreset::Mm50x30, "", "", "", {});
    std::vector<std::string> lines;
    // Taking the line at each repaint records every status in turn, including those that a later
    // message replaces within the same drain.
    run_frames_until_closed(state, [&] { lines.push_back(state.status.line()); });
    EXPECT_EQ(sent, c.sent);
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines);
    }
  }
}

TEST_F(PrintStateTest, PrintWorkerOutcomes) {
  const struct {
    const char* name;
    // The second function throws instead of returning. The exception must be caught inside the
    // worker, since one that leaves a thread ends the whole process; the state then reports the
    // missing result in the same words as for a channel that closes early.
    PrintFunction print;
    PrintStatus final_status;
  } cases[] = {
      {"job fails",
       [](auto...) { return std::expected<void, std::string>(std::unexpected("Handshake failed: x")); },
       PrintStatus::failed("Handshake failed: x")},
      {"worker stops abnormally",
       [](auto...) -> std::expected<void, std::string> { throw std::runtime_error("boom"); },
       PrintStatus::failed("Print worker stopped unexpectedly.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintState state(seams({}, c.print));
    state.selected = "usb:COM3";
    state.start_print(QrImage{}, LabelPreset::Mm50x30, "", "", "", {});
    run_frames_until_closed(state);
    EXPECT_EQ(state.status, c.final_status);
    // Neither outcome may store the printer: it is remembered only after a job that succeeded.
    EXPECT_EQ(memory(), "<missing>");
  }
}


// A code too dense for the label is refused before any job starts, however
// start_print is reached; a merely dense one still prints.
TEST_F(PrintStateTest, TooDenseCodesNeverReachThePrinter) {
  // The image is plain white, so what gets it refused is its size in relation to the label, not
  // what it encodes.
  const QrImage version40{1480, 1480, std::vector<labelprinter::Rgba>(1480u * 1480u, labelprinter::kOpaqueWhite)};
  const struct {
    LabelPreset preset;
    PrintStatus final_status;
    int jobs;
  } cases[] = {
      {LabelPreset::Mm25x25QrOnly,
       PrintStatus::failed("This QR code is too dense to print on 25 \u00d7 25 mm; choose 50 \u00d7 70 mm, or "
                           "shorten the notes."),
       0},
      {LabelPreset::Mm50x70, PrintStatus::done("Print job sent to the M2."), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(display_text(c.preset));
    std::atomic<int> jobs = 0;
    // Counts how often a job is really started; the status alone would not show whether the
    // printer had been reached before the refusal.
    PrintState state(seams({}, [&](auto...) {
      ++jobs;
      return std::expected<void, std::string>();
    }));
    state.selected = "usb:COM3";
    state.start_print(version40, c.preset, "Ada", "Lovelace", "", {});
    // If start_print() refused without starting a worker, there is no receiver and this returns at
    // once.
    run_frames_until_closed(state);
    EXPECT_EQ(state.status, c.final_status);
    EXPECT_EQ(jobs, c.jobs);
  }
}


// --- scans over USB and Bluetooth LE ----------------------------------------

constexpr const char* kM2Path = "/org/bluez/hci0/dev_C0_11_22_33_44_55";
constexpr const char* kB1Path = "/org/bluez/hci0/dev_D4_00_00_00_00_01";
// kCom3 and kPortCom3 are the same printer, once as the panel lists it and once as the port search
// reports it; kCom4 and kPortCom4 pair up likewise. Bluetooth addresses are "ble:" followed by the
// BlueZ device path.
const PrinterDeviceEntry kCom3{"Niimbot USB (COM3)", "usb:COM3"};
const PrinterDeviceEntry kCom4{"Niimbot USB (COM4)", "usb:COM4"};
const PrinterDeviceEntry kBleM2{"Niimbot BLE (M2_H-1234)", std::string("ble:") + kM2Path};
const PrinterDeviceEntry kBleB1{"Niimbot BLE (B1-0001)", std::string("ble:") + kB1Path};
const SerialDevice kPortCom3{"COM3", "USB 3513:0002"};
const SerialDevice kPortCom4{"COM4", "USB 3513:0002"};

// Returns its devices at the end of the scan and does not call the found handler, so they reach
// the panel with the final list and not one by one.
BleScanner ble_finds(std::vector<BleDevice> devices) {
  return [devices](labelprinter::Clock&, const labelprinter::BleFoundHandler&) { return BleResult(devices); };
}
// The error is made with NiimbotError::transport, so a text that has no notice of its own is shown
// with "transport error: " in front.
BleScanner ble_fails(std::string text) {
  return [text](labelprinter::Clock&, const labelprinter::BleFoundHandler&) { return BleResult(std::unexpected(NiimbotError::transport(text))); };
}

// USB entries come before Bluetooth ones, and repeated devices are dropped, keeping the first: M2,
// B1, M2 gives M2, B1. If Bluetooth fails while USB printers are listed, the status is a notice.
// If nothing is listed, the scan has failed, and the old list and selection stay.
TEST_F(PrintStateTest, AScanListsUsbThenBluetoothAndSelectsByTheChoosingRule) {
  const PrintStatus no_printers = PrintStatus::failed(std::string(kNoPrintersMessage));
  // A notice carries a text like a failure does but belongs to a scan that delivered a list; it
  // does not leave the panel busy.
  const PrintStatus bluetooth_off = PrintStatus::notice("Bluetooth is off; showing USB printers only.");
  const struct {
    const char* name;
    std::vector<SerialDevice> ports;
    BleScanner ble;
    // When a list arrives, an address found in it survives. "usb:COM3" does not survive the
    // Bluetooth-only case, where the single entry found replaces it.
    std::string selected_before;
    std::vector<PrinterDeviceEntry> devices;  // before: kTwoPrinters
    std::string selected_after;
    PrintStatus status;
  } cases[] = {
      {"USB only", {kPortCom3, kPortCom4}, NoBle{}, "", {kCom3, kCom4}, "usb:COM3", PrintStatus::idle()},
      {"Bluetooth only", {}, ble_finds({{"M2_H-1234", kM2Path}}), "usb:COM3", {kBleM2}, kBleM2.address,
       PrintStatus::idle()},
      {"both, USB preferred", {kPortCom3}, ble_finds({{"B1-0001", kB1Path}, {"M2_H-1234", kM2Path}}), "",
       {kCom3, kBleB1, kBleM2}, "usb:COM3", PrintStatus::idle()},
      {"both, remembered Bluetooth printer kept", {kPortCom3}, ble_finds({{"M2_H-1234", kM2Path}}),
       kBleM2.address, {kCom3, kBleM2}, kBleM2.address, PrintStatus::idle()},
      {"two Bluetooth printers, the first", {}, ble_finds({{"B1-0001", kB1Path}, {"M2_H-1234", kM2Path}}), "",
       {kBleB1, kBleM2}, kBleB1.address, PrintStatus::idle()},
      {"no advertised name shows the path", {}, ble_finds({{"", kM2Path}}), "",
       {{std::string("Niimbot BLE (") + kM2Path + ")", kBleM2.address}}, kBleM2.address, PrintStatus::idle()},
      {"duplicates dropped", {kPortCom3, kPortCom3},
       ble_finds({{"M2_H-1234", kM2Path}, {"B1-0001", kB1Path}, {"M2_H-1234", kM2Path}}), "",
       {kCom3, kBleM2, kBleB1}, "usb:COM3", PrintStatus::idle()},
      {"adapter off, USB still listed", {kPortCom4}, ble_fails("Resource Not Ready"), "", {kCom4}, "usb:COM4",
       bluetooth_off},
      {"BlueZ missing, USB still listed", {kPortCom4},
       ble_fails("The name org.bluez was not provided by any .service files"), "", {kCom4}, "usb:COM4",
       PrintStatus::notice("Bluetooth service is not running; showing USB printers only.")},
      {"no adapter, USB still listed", {kPortCom4}, ble_fails("no bluetooth adapter found"), "", {kCom4},
       "usb:COM4", PrintStatus::notice("No Bluetooth adapter found; showing USB printers only.")},
      {"access denied, USB still listed", {kPortCom4}, ble_fails("Permission denied"), "", {kCom4}, "usb:COM4",
       PrintStatus::notice("Bluetooth access was denied; showing USB printers only.")},
      {"unknown Bluetooth failure, USB still listed", {kPortCom4}, ble_fails("Operation already in progress"), "",
       {kCom4}, "usb:COM4",
       PrintStatus::notice(
           "Bluetooth scan failed (transport error: Operation already in progress); showing USB printers only.")},
      {"neither finds a printer", {}, NoBle{}, "usb:COM4", kTwoPrinters, "usb:COM4", no_printers},
      // With nothing listed, why Bluetooth LE was skipped is the useful part.
      {"no USB printer and Bluetooth off", {}, ble_fails("Resource Not Ready"), "usb:COM4", kTwoPrinters,
       "usb:COM4",
       PrintStatus::failed("No Niimbot printers found. Bluetooth is off; showing USB printers only.")},
      {"no USB printer and Bluetooth access denied", {}, ble_fails("Permission denied"), "usb:COM4", kTwoPrinters,
       "usb:COM4",
       PrintStatus::failed("No Niimbot printers found. Bluetooth access was denied; showing USB printers only.")},
      {"no USB printer and no BlueZ", {}, ble_fails("The name org.bluez was not provided by any .service files"),
       "usb:COM4", kTwoPrinters, "usb:COM4",
       PrintStatus::failed("No Niimbot printers found. Bluetooth service is not running; showing USB printers only.")},
      {"no USB printer and no adapter", {}, ble_fails("no bluetooth adapter found"), "usb:COM4", kTwoPrinters,
       "usb:COM4",
       PrintStatus::failed("No Niimbot printers found. No Bluetooth adapter found; showing USB printers only.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintState state(seams(discovery(c.ports, c.ble)));
    // An old list is in place before each scan so that the cases without any printer can show it
    // is kept, not emptied.
    state.devices = kTwoPrinters;
    state.selected = c.selected_before;
    // Atomic because the scan worker calls the callback from its own thread.
    std::atomic<int> repaints = 0;
    state.start_scan([&] { ++repaints; });
    run_frames_until_closed(state);
    EXPECT_EQ(state.devices, c.devices);
    EXPECT_EQ(state.selected, c.selected_after);
    EXPECT_EQ(state.status, c.status);
    EXPECT_FALSE(state.busy());
    EXPECT_GE(repaints, 1);  // the final result is drawn without other input
    EXPECT_EQ(memory(), "<missing>");
  }
}

TEST_F(PrintStateTest, UsbPrintersShowWhileTheBluetoothScanRuns) {
  std::atomic<bool> release = false;
  std::atomic<bool> ble_started = false;
  // The Bluetooth half is held until release is set, so the loop below can get a device list only
  // from the USB half.
  PrintState state(seams(discovery({kPortCom3, kPortCom4}, [&](labelprinter::Clock&, const labelprinter::BleFoundHandler&) {
    ble_started = true;
    while (!release) std::this_thread::sleep_for(1ms);
    return BleResult(std::vector<BleDevice>{{"M2_H-1234", kM2Path}});
  })));
  state.selected = kBleM2.address;  // remembered from an earlier Bluetooth LE job
  std::atomic<int> repaints = 0;
  state.start_scan([&] { ++repaints; });

  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (state.devices.empty() && std::chrono::steady_clock::now() < give_up) {
    state.drain_messages([] {});
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(ble_started);
  EXPECT_EQ(state.devices, (std::vector{kCom3, kCom4}));
  EXPECT_EQ(state.selected, "usb:COM3");  // something listed to show meanwhile
  EXPECT_EQ(state.status, PrintStatus::scanning());
  // One wake-up so far, for the USB list. The finished scan adds the second, so the counts also
  // show that no message is sent while Bluetooth has nothing to report.
  EXPECT_EQ(repaints, 1);

  release = true;
  run_frames_until_closed(state);
  EXPECT_EQ(state.devices, (std::vector{kCom3, kCom4, kBleM2}));
  // COM3 was a stand-by choice, not the user's. The state therefore has to keep the address
  // selected before the scan apart from the provisional one, or the remembered Bluetooth printer
  // would be lost when the USB list came in.
  EXPECT_EQ(state.selected, kBleM2.address);  // the remembered printer, found at last
  EXPECT_EQ(state.status, PrintStatus::idle());
  EXPECT_EQ(repaints, 2);
}

// The messages are sent by hand so that the user's pick falls exactly between the partial list and
// the final one.
TEST_F(PrintStateTest, APickFromTheUsbListDuringTheScanIsKept) {
  const struct {
    const char* name;
    std::string user_pick;  // empty: the user leaves the list alone
    std::string selected_after;
  } cases[] = {
      {"no pick: the remembered printer", "", kBleM2.address},
      {"picked COM4", "usb:COM4", "usb:COM4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintState state(seams());
    state.selected = kBleM2.address;
    state.status = PrintStatus::scanning();
    auto sender = listen(state);
    // ScanProgress carries a partial list and leaves the scan running; the plain vector sent
    // further down is the final result.
    sender.send(ScanProgress{{kCom3, kCom4}});
    state.drain_messages([] {});
    EXPECT_EQ(state.selected, "usb:COM3");
    if (!c.user_pick.empty()) state.selected = c.user_pick;
    sender.send(std::vector{kCom3, kCom4, kBleM2});
    state.drain_messages([] {});
    // Without a pick the final list brings back the Bluetooth printer that was selected before the
    // scan. With COM4 picked, the user's choice outranks it, although the remembered printer is
    // now listed as well.
    EXPECT_EQ(state.selected, c.selected_after);
  }
}

// --- owned workers -----------------------------------------------------------

TEST(StopClock, OnceStoppedSleepsEndAndEveryDeadlineHasPassed) {
  std::stop_source stop;
  StopClock clock(stop.get_token());
  // The deadline is an hour away, so neither it nor the sleep below can be reached by real time
  // passing within the test.
  const auto deadline = clock.now() + 1h;
  EXPECT_LT(clock.now(), deadline);
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  clock.sleep_for(1h);  // returns only because of the stop
  EXPECT_GE(clock.now(), deadline);
  // A jump to one fixed late time would not be enough. If this reading is t, the deadline is t + 1
  // h and the very next reading must reach it, so readings after a stop have to keep leaping
  // ahead. Loops that wait for a deadline then end on their next look at the clock.
  const auto later = clock.now() + 1h;  // a deadline set after the stop
  EXPECT_GE(clock.now(), later);
}

// The transport's heartbeat waits on the job's clock with a stop of its own.
// After the job stops, its waits must not expire at once with the jumping
// readings (the heartbeat would beat in a tight loop): they last until the
// heartbeat's own stop.
TEST(StopClock, BackgroundWaitsOutliveTheJobsStopUntilTheirOwn) {
  std::stop_source job;
  StopClock clock(job.get_token());
  // The job is stopped before the heartbeat's wait begins, so the clock's readings are already
  // jumping when the deadline is worked out and waited for.
  job.request_stop();
  std::stop_source heartbeat;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(50ms);
    heartbeat.request_stop();
  });
  // False means that the wait was ended by the token passed in and not by its deadline. The
  // heartbeat's stop comes after 50 ms, well inside the two seconds, so a true here would mean the
  // job's stop had made the deadline pass.
  EXPECT_FALSE(clock.sleep_until(clock.now() + 2s, heartbeat.get_token()));
}

// A job that waits for its stop token (up to a cap, so a fault fails rather
// than hangs), then reports how it ended: `outcome`.
struct StoppableJob {
  std::string outcome = "Print cancelled.";
  // The flags are set on the worker's thread and read on the test's, so they are atomic.
  std::atomic<bool> started = false;
  std::atomic<bool> saw_stop = false;
  std::atomic<bool> ended = false;

  PrintFunction function() {
    // The function keeps a pointer to this object, so a StoppableJob must be declared before the
    // state that runs it and outlive it.
    return [this](auto, auto, auto, auto, auto, auto, auto,
                  const JobControl& control) -> std::expected<void, std::string> {
      const std::stop_token& stop = control.stop;
      started = true;
      const auto give_up = std::chrono::steady_clock::now() + 10s;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
      // Tells a loop that ended because of the stop from one that ran into the ten-second cap.
      saw_stop = stop.stop_requested();
      // Set as the last step before the return, so a test that finds it true after the state is
      // gone knows that the destructor waited for the job.
      ended = true;
      return std::unexpected(outcome);
    };
  }
};

TEST_F(PrintStateTest, DroppingTheStateStopsAndJoinsARunningPrint) {
  StoppableJob job;
  std::atomic<int> repaints_after_drop = 0;
  std::atomic<bool> dropped = false;
  {
    PrintState state(seams({}, job.function()));
    state.selected = "usb:COM3";
    // Repaints during the job are allowed. One that came after the state is gone would be a worker
    // calling into a window that may no longer exist, so just those are counted.
    state.start_print(QrImage{}, LabelPreset::Mm50x30, "", "", "", [&] {
      if (dropped) ++repaints_after_drop;
    });
    while (!job.started) std::this_thread::sleep_for(1ms);
  }
  dropped = true;
  EXPECT_TRUE(job.ended);  // joined: the job is over when the state is gone
  EXPECT_TRUE(job.saw_stop);
  EXPECT_EQ(repaints_after_drop, 0);
  EXPECT_EQ(memory(), "<missing>");
}

TEST_F(PrintStateTest, ACancelledWorkerSaysSoWhenItHasStopped) {
  StoppableJob job;
  // A Bluetooth LE scan that sleeps far longer than any test on its clock.
  PrintState state(seams(discovery({kPortCom3}, [](labelprinter::Clock& clock, const labelprinter::BleFoundHandler&) {
                           // The scan sleeps on the clock it was handed, which is how cancel() can
                           // reach it; a sleep on the system's clock would hold the worker for the
                           // full hour.
                           clock.sleep_for(1h);
                           // This device is returned after the cancel, and the last check of the
                           // test shows that it does not get into the list.
                           return BleResult(std::vector<BleDevice>{{"M2_H-1234", kM2Path}});
                         }),
                         job.function()));
  state.selected = "usb:COM3";
  state.start_print(QrImage{}, LabelPreset::Mm50x30, "", "", "", {});
  while (!job.started) std::this_thread::sleep_for(1ms);
  // cancel() just asks for the stop. The panel stays busy and keeps its receiver until the worker
  // has reported, so a new job cannot start while the printer is still busy with the old one.
  state.cancel();
  EXPECT_TRUE(state.busy());  // until the worker reports
  run_frames_until_closed(state);
  EXPECT_TRUE(job.saw_stop);
  // The text is the outcome the job itself returned, passed on by the worker; the state does not
  // put it there when cancel() is called.
  EXPECT_EQ(state.status, PrintStatus::failed("Print cancelled."));
  EXPECT_EQ(memory(), "<missing>");

  // A stopped job whose printer did not let go says so: the status line
  // shows the job's own word, never "Print cancelled." in its place.
  StoppableJob unacknowledged;
  unacknowledged.outcome =
      "Print failed: protocol error: print cancelled, but the printer did not acknowledge print end: timeout "
      "waiting for printer response";
  PrintState other(seams({}, unacknowledged.function()));
  other.selected = "usb:COM3";
  other.start_print(QrImage{}, LabelPreset::Mm50x30, "", "", "", {});
  while (!unacknowledged.started) std::this_thread::sleep_for(1ms);
  other.cancel();
  run_frames_until_closed(other);
  EXPECT_EQ(other.status, PrintStatus::failed(unacknowledged.outcome));

  // The same state is used again after a cancelled print, so the new worker needs a stop of its
  // own. With the old one, already stopped, the scan would end before its Bluetooth half had begun
  // to wait.
  state.start_scan();
  while (state.devices.size() != 1) {  // the USB part is in
    state.drain_messages([] {});
    std::this_thread::sleep_for(1ms);
  }
  state.cancel();
  run_frames_until_closed(state);  // the scan's hour-long sleep ended
  EXPECT_EQ(state.status, PrintStatus::failed("Scan cancelled."));
  // A cancelled scan ends as a failure, but the USB printer it had already listed stays available
  // for printing.
  EXPECT_EQ(state.devices, std::vector{kCom3});
}

}  // namespace
}  // namespace tovira
