// The print panel's logic without a display: draining the worker channel,
// status transitions, the device choice, the remembered printer, and the
// scan and print workers with injected scan and print functions.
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

#include "print/memory.hpp"
#include "print/print_state.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using Kind = PrintStatus::Kind;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrintStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("tovira-print-state-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  PrintSeams seams(ScanFunction scan = {}, PrintFunction print = {}) const {
    return {.memory_dir = dir_, .scan = std::move(scan), .print = std::move(print)};
  }
  std::string memory() const { return read_file(dir_ / "last-printer.txt"); }

  // Frames until the worker's channel is closed and drained (real time,
  // polled; a generous cap keeps a broken worker from hanging the test).
  static void run_frames_until_closed(PrintState& state, const std::function<void()>& repaint = [] {}) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (state.receiver && std::chrono::steady_clock::now() < give_up) {
      state.drain_messages(repaint);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(state.receiver) << "worker did not finish";
  }

  // A channel as a worker would hold it, installed in `state`.
  static Sender<WorkerMessage> listen(PrintState& state) {
    auto [sender, receiver] = make_channel<WorkerMessage>();
    state.receiver.emplace(std::move(receiver));
    return std::move(sender);
  }

  std::filesystem::path dir_;
};

const std::vector<PrinterDeviceEntry> kTwoPrinters{{"Niimbot USB (COM3)", "usb:COM3"},
                                                   {"Niimbot USB (COM4)", "usb:COM4"}};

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
  auto copy = sender;
  EXPECT_EQ(receiver.try_receive().error(), TryReceiveError::Empty);
  std::jthread([s = std::move(sender)] {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(s.send(i));
  }).join();
  copy.close();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(receiver.try_receive(), i);
  EXPECT_EQ(receiver.try_receive().error(), TryReceiveError::Closed);
}

TEST(WorkerChannel, SendingToADroppedReceiverFailsQuietly) {
  auto [sender, receiver] = make_channel<int>();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(1));
}

TEST_F(PrintStateTest, StartsWithTheRememberedPrinterAndDefaults) {
  write_memory("usb:COM7", dir_);
  PrintState state(seams());
  EXPECT_EQ(state.selected, "usb:COM7");
  EXPECT_EQ(state.status, PrintStatus::idle());
  EXPECT_TRUE(state.devices.empty());
  EXPECT_FALSE(state.receiver);
  EXPECT_EQ(state.preset, LabelPreset::Mm50x30);
  EXPECT_EQ(state.density, 3);
}

TEST_F(PrintStateTest, AppliesEveryWaitingMessageInOrderWithARepaintEach) {
  PrintState state(seams());
  state.selected = "usb:COM3";
  state.status = PrintStatus::connecting();
  auto sender = listen(state);
  sender.send(PrintStatus::connecting());
  sender.send(PrintStatus::sending());
  sender.send(PrintStatus::failed("Print failed: paper out"));

  std::vector<Kind> seen;
  state.drain_messages([&] { seen.push_back(state.status.kind); });
  EXPECT_EQ(seen, (std::vector{Kind::Connecting, Kind::Sending, Kind::Failed}));
  EXPECT_EQ(state.status, PrintStatus::failed("Print failed: paper out"));
  EXPECT_TRUE(state.receiver);  // the sender still lives
  EXPECT_EQ(memory(), "<missing>");  // nothing remembered after a failure

  state.drain_messages([&] { seen.push_back(Kind::Idle); });
  EXPECT_EQ(seen.size(), 3u);  // an empty channel asks for no repaint
}

TEST_F(PrintStateTest, DoneArrivingWithTheCloseIsApplied) {
  PrintState state(seams());
  state.selected = "usb:COM3";
  state.status = PrintStatus::sending();
  {
    auto sender = listen(state);
    sender.send(PrintStatus::done("Print job sent to the M2."));
  }
  int repaints = 0;
  state.drain_messages([&] { ++repaints; });
  EXPECT_EQ(state.status, PrintStatus::done("Print job sent to the M2."));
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
  state.drain_messages([] {});
  EXPECT_EQ(state.status.line(), "Sending label data\u2026");

  sender.close();
  state.drain_messages([] {});
  EXPECT_EQ(state.status, PrintStatus::failed("Print worker stopped unexpectedly."));
  EXPECT_FALSE(state.receiver);
}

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
  PrintState state(seams([] { return std::expected<std::vector<PrinterDeviceEntry>, std::string>(kTwoPrinters); }));
  state.start_scan();
  EXPECT_EQ(state.status.line(), "Scanning for Niimbot printers\u2026");
  EXPECT_TRUE(state.busy());
  run_frames_until_closed(state);
  EXPECT_EQ(state.devices, kTwoPrinters);
  EXPECT_EQ(state.selected, "usb:COM3");
  EXPECT_EQ(state.status, PrintStatus::idle());
}

TEST_F(PrintStateTest, AFailedScanKeepsTheDevicesAndTheSelection) {
  PrintState state(seams([] {
    return std::expected<std::vector<PrinterDeviceEntry>, std::string>(
        std::unexpected("No Niimbot printers found. Connect USB-C or ensure Bluetooth is on."));
  }));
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
  std::string address;
  QrImage qr;
  std::uint8_t density = 0;
  LabelPreset preset{};
  std::string first, last;
};

TEST_F(PrintStateTest, PrintWorkerUsesTheSettingsOfTheClickAndRemembersTheSelectionAtDone) {
  std::mutex mutex;
  Job job;
  std::atomic<int> worker_repaints = 0;
  std::atomic<bool> release = false;
  PrintState state(seams({}, [&](std::string_view address, const QrImage& qr, std::uint8_t density,
                                 LabelPreset preset, std::string_view first, std::string_view last) {
    {
      std::lock_guard lock(mutex);
      job = {std::string(address), qr, density, preset, std::string(first), std::string(last)};
    }
    while (!release) std::this_thread::sleep_for(1ms);
    return std::expected<void, std::string>();
  }));
  state.selected = "usb:COM3";
  state.density = 5;
  state.preset = LabelPreset::Mm40x40;
  const QrImage qr{1, 1, {labelprinter::kOpaqueBlack}};
  state.start_print(qr, "Ada", "Lovelace", [&] { ++worker_repaints; });
  EXPECT_EQ(state.status, PrintStatus::connecting());

  // The user changes everything while the job runs.
  state.selected = "usb:COM4";
  state.density = 1;
  state.preset = LabelPreset::Mm25x25QrOnly;
  std::vector<Kind> seen;
  const auto record = [&] { seen.push_back(state.status.kind); };
  while (seen.size() < 2) {
    state.drain_messages(record);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(state.status.line(), "Sending label data\u2026");
  release = true;
  run_frames_until_closed(state, record);

  EXPECT_EQ(seen, (std::vector{Kind::Connecting, Kind::Sending, Kind::Done}));
  EXPECT_EQ(worker_repaints, 3);
  EXPECT_EQ(state.status, PrintStatus::done("Print job sent to the M2."));
  EXPECT_EQ(memory(), "usb:COM3");  // the printer the job used, not the one selected since
  std::lock_guard lock(mutex);
  EXPECT_EQ(job.address, "usb:COM3");
  EXPECT_EQ(job.qr, qr);
  EXPECT_EQ(job.density, 5);
  EXPECT_EQ(job.preset, LabelPreset::Mm40x40);
  EXPECT_EQ(job.first, "Ada");
  EXPECT_EQ(job.last, "Lovelace");
}

TEST_F(PrintStateTest, PrintWorkerOutcomes) {
  const struct {
    const char* name;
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
    state.start_print(QrImage{}, "", "", {});
    run_frames_until_closed(state);
    EXPECT_EQ(state.status, c.final_status);
    EXPECT_EQ(memory(), "<missing>");
  }
}

}  // namespace
}  // namespace tovira
