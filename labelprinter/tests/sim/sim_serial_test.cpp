// The driver's real serial transport, handshake and print sequence against
// the labelprinter-sim program: what an end-to-end print does, minus the
// application.
#include <gtest/gtest.h>

#include <string>

#include "labelprinter/clock.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/print_task.hpp"
#include "labelprinter/protocol.hpp"
#include "labelprinter/serial.hpp"
#include "sim_process.hpp"

namespace labelprinter::sim {
namespace {

using testing::SimProcess;

// 30 x 12: a frame with a diagonal, so row order, bit order and repeats all show.
GrayImage sample_label() {
  GrayImage image(30, 12, 255);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 30; ++x) {
      const bool edge = y == 0 || y == 11 || x == 0 || x == 29 || x == y * 2;
      if (edge) image.pixels[std::size_t{y} * 30 + x] = 20;
    }
  }
  return image;
}

Result<void> print_one(const std::string& port, const EncodedImage& encoded) {
  auto transport = SerialTransport::open(port);
  if (!transport) return fail(transport.error());
  Printer<SerialTransport> printer(std::move(*transport));
  if (auto connected = printer.connect(); !connected) return connected;
  ManualClock clock;  // skips the settle and polling pauses; the link keeps real time
  return print_b1(printer.transport(), *printer.profile(), encoded, PrintOptions{}, clock);
}

TEST(SimSerial, TwoJobsOverAFaultyLinkPrintTheEncodedPages) {
  const auto out = std::filesystem::temp_directory_path() / ("labelprinter-sim-serial-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  SimProcess sim({"--out", out.string(), "--firmware", "3.2", "--garbage", "--split", "--heartbeat-noise",
                  "--status-polls", "3"});
  auto port = sim.read_line();
  ASSERT_TRUE(port);

  const auto image = sample_label();
  const auto encoded = *encode_gray(image, 128);
  for (int job = 1; job <= 2; ++job) {
    SCOPED_TRACE(job);
    auto printed = print_one(*port, encoded);
    ASSERT_TRUE(printed) << printed.error().display();
    const auto page = out / ("page-" + std::to_string(job) + ".png");
    EXPECT_EQ(sim.read_line(), "page " + std::to_string(job) + " 32x12 " + page.string());
    auto saved = load_png(page);
    ASSERT_TRUE(saved) << saved.error().display();
    ASSERT_EQ(saved->width, 32u);
    ASSERT_EQ(saved->height, 12u);
    for (std::uint32_t y = 0; y < 12; ++y) {
      for (std::uint32_t x = 0; x < 32; ++x) {
        const bool black = x < 30 && image.at(x, y) < 128;
        ASSERT_EQ(saved->pixel(x, y), black ? kOpaqueBlack : kOpaqueWhite) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(sim.terminate(), 0);  // no protocol violation on either job
  std::filesystem::remove_all(out);
}

TEST(SimSerial, RefusalAndWrongModelReachTheDriverAsItsErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--connect-result", "90"}, "protocol error: connect refused: FirmwareErrors"},
      {{"--model-id", "1300"}, "unsupported printer model (id 4864)"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(error);
    SimProcess sim(args);
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    auto transport = SerialTransport::open(*port);
    ASSERT_TRUE(transport) << transport.error().display();
    Printer<SerialTransport> printer(std::move(*transport));
    auto connected = printer.connect();
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().display(), error);
    EXPECT_EQ(sim.terminate(), 0);
  }
}

TEST(SimSerial, HangUpMidRowsFailsTheJobWithATransportError) {
  SimProcess sim({"--hangup-after-rows", "3"});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  auto printed = print_one(*port, *encode_gray(sample_label(), 128));
  ASSERT_FALSE(printed);
  // Depending on timing the burst itself or the page end meets the closed
  // link; either way the link failure is what the user reads.
  EXPECT_NE(printed.error().display().find("transport error: "), std::string::npos) << printed.error().display();
  EXPECT_EQ(sim.wait_exit(), 0);
}

}  // namespace
}  // namespace labelprinter::sim
