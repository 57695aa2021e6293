// print_label with Bluetooth LE addresses, against a fake BlueZ on a private
// D-Bus bus that relays frames to labelprinter-sim.
#include <gtest/gtest.h>

#include <string>

#include "fake_bluez.hpp"
#include "labelprinter/png.hpp"
#include "print/print_job.hpp"
#include "qr/qr_image.hpp"
#include "scaled_clock.hpp"

namespace tovira {
namespace {

using ble_test::FakeBluez;
using ble_test::kPrinterPath;

constexpr std::string_view kUri = "mailto:?to=pd&subject=Ada%20Lovelace&body=Phone%3A%20555-0100";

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
    auto printed = print_label(addresses[job - 1], *qr, 3, LabelPreset::Mm25x25QrOnly, "Ada", "Lovelace", clock);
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
  auto printed = print_label("usb", QrImage{}, 3, LabelPreset::Mm50x30, "", "", clock);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), "Could not connect over BLE: transport error: bluetooth device not found: usb");
  for (const auto& call : fake->calls()) EXPECT_FALSE(call.starts_with("Connect")) << call;
}

}  // namespace
}  // namespace tovira
