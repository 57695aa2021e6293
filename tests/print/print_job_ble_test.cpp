// print_label with Bluetooth LE addresses, against a fake BlueZ on a private
// D-Bus bus that relays frames to labelprinter-sim.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "fake_bluez.hpp"
#include "labelprinter/png.hpp"
#include "print/print_job.hpp"
#include "print/print_state.hpp"
#include "qr/qr_image.hpp"
#include "scaled_clock.hpp"

namespace tovira {
namespace {

using ble_test::FakeBluez;
using ble_test::kPrinterPath;

constexpr std::string_view kUri = "mailto:?to=pd&subject=Ada%20Lovelace&body=Phone%3A%20555-0100";

// A printer heard half a second into the scan is listed then, while the
// status still says the scan goes on.
TEST(PrintJobBle, APrinterHeardDuringTheScanIsListedBeforeTheScanEnds) {
  auto fake = FakeBluez::start({"--appear-after", "0.5"});
  ASSERT_TRUE(fake);
  const auto dir = std::filesystem::temp_directory_path() / ("tovira-ble-scan-" + std::to_string(::getpid()));
  PrintState state(PrintSeams{
      .memory_dir = dir,
      .discovery = {.list_ports = [] { return labelprinter::Result<std::vector<labelprinter::SerialDevice>>{}; },
                    .scan_ble = platform_discovery().scan_ble},
      .print = {}});
  std::atomic<int> repaints = 0;
  state.start_scan([&] { ++repaints; });

  std::string address = "ble:";
  address += kPrinterPath;  // (a concatenated temporary trips GCC 12's bounds warning)
  const PrinterDeviceEntry printer{"Niimbot BLE (M2_H-1234)", address};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (state.devices.empty() && std::chrono::steady_clock::now() < give_up) {
    state.drain_messages([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(state.devices, std::vector{printer});
  EXPECT_EQ(state.selected, printer.address);
  EXPECT_EQ(state.status, PrintStatus::scanning());  // listed before the scan is over
  EXPECT_GE(repaints, 1);                            // and drawn without other input

  while (state.receiver && std::chrono::steady_clock::now() < give_up) {
    state.drain_messages([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(state.status, PrintStatus::idle());
  EXPECT_EQ(state.devices, std::vector{printer});
}

TEST(PrintJobBle, BothBluetoothAddressFormsPrintTheLabel) {
  auto qr = render_qr(kUri, QrBackground::Solid);
  ASSERT_TRUE(qr) << qr.error();
  const labelprinter::GrayImage label =
      labelprinter::to_gray(compose_m2_label(*qr, LabelPreset::Mm25x25QrOnly, "Ada", "Lovelace"));

  auto fake = FakeBluez::start();
  ASSERT_TRUE(fake);
  const std::string addresses[] = {std::string("ble:") + kPrinterPath, kPrinterPath};
  for (std::size_t job = 1; job <= 2; ++job) {
    SCOPED_TRACE(addresses[job - 1]);
    ble_test::ScaledClock clock;
    auto printed = print_label(addresses[job - 1], *qr, 3, LabelPreset::Mm25x25QrOnly, "Ada", "Lovelace", "", clock);
    ASSERT_TRUE(printed) << printed.error();

    ASSERT_TRUE(fake->wait_until([&](FakeBluez& f) { return f.pages().size() >= job; }));
    auto page = labelprinter::load_png(fake->out_dir() / ("page-" + std::to_string(job) + ".png"));
    ASSERT_TRUE(page) << page.error().display();
    ASSERT_EQ(page->width, 296u);  // 295 dots padded to whole bytes
    ASSERT_EQ(page->height, 295u);
    for (std::uint32_t y = 0; y < page->height; ++y) {
      for (std::uint32_t x = 0; x < page->width; ++x) {
        const bool black = x < label.width && label.at(x, y) < 128;
        ASSERT_EQ(page->pixel(x, y), black ? labelprinter::kOpaqueBlack : labelprinter::kOpaqueWhite)
            << "dot " << x << "," << y;
      }
    }
  }
}

TEST(PrintJobBle, AnAddressWithoutTheUsbColonIsABluetoothIdentifier) {
  auto fake = FakeBluez::start();
  ASSERT_TRUE(fake);
  ble_test::ScaledClock clock;
  const auto qr = render_qr(kUri, QrBackground::Solid);
  ASSERT_TRUE(qr);
  auto printed = print_label("usb", *qr, 3, LabelPreset::Mm50x30, "", "", "", clock);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), "Could not connect over BLE: transport error: bluetooth device not found: usb");
  for (const auto& call : fake->calls()) EXPECT_FALSE(call.starts_with("Connect")) << call;
}


// "Cancel" in the window during a five-copy job over Bluetooth LE, right
// after the page size went out (rows, settle) and after the first copy: the
// printer hears print end either way, and only then does the status line
// read "Print cancelled.".
TEST(PrintJobBle, CancelInTheWindowEndsTheJobOnThePrinter) {
  auto qr = render_qr(kUri, QrBackground::Solid);
  ASSERT_TRUE(qr) << qr.error();
  const struct {
    const char* name;
    bool after_first_copy;  // else as soon as the page size is written
  } cases[] = {{"after the page size", false}, {"after the first copy", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = FakeBluez::start({"--sim-arg=--status-polls", "--sim-arg=4"});
    ASSERT_TRUE(fake);
    const auto dir = std::filesystem::temp_directory_path() / ("tovira-ble-cancel-" + std::to_string(::getpid()));
    PrintState state(PrintSeams{.memory_dir = dir, .discovery = {}, .print = default_print_seams().print});
    state.selected = "ble:";
    state.selected += kPrinterPath;  // (a concatenated temporary trips GCC 12's bounds warning)
    state.copies = 5;
    state.start_print(*qr, LabelPreset::Mm25x25QrOnly, "Ada", "Lovelace", "", [] {});
    if (c.after_first_copy) {
      ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return !f.pages().empty(); }, std::chrono::seconds(20)));
    } else {
      ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return ble_test::count_command(f.writes(), 0x13) > 0; },
                                   std::chrono::seconds(20)));
    }
    state.cancel();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (state.receiver && std::chrono::steady_clock::now() < give_up) {
      state.drain_messages([] {});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(state.receiver) << "the job did not end";
    EXPECT_EQ(state.status, PrintStatus::failed("Print cancelled."));
    EXPECT_GE(ble_test::count_command(fake->writes(), 0xF3), 1u);  // print end
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace tovira
