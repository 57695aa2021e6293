// The print job's own decisions, against a scripted printer: which transport
// an address opens, the checks before and after the handshake, the job's
// parameters and the message texts.
#include <gtest/gtest.h>

#include <string>

#include "labelprinter/clock.hpp"
#include "print/print_job.hpp"
#include "print/print_with_transport.hpp"
#include "print/stop_clock.hpp"
#include "qr/qr_image.hpp"
#include "shared_mock.hpp"

namespace tovira {
namespace {

using labelprinter::Bytes;
using labelprinter::ManualClock;
using labelprinter::RgbaImage;
namespace command = labelprinter::command;
using testing::SharedMock;

// The function returns a value, so a failed render is noted with EXPECT, because gtest's ASSERT
// macros need a void function. The empty image returned on failure avoids dereferencing an
// expected that holds an error.
QrImage sample_qr() {
  auto qr = render_qr("mailto:?to=pd&subject=Test&body=Hello", QrBackground::Solid);
  EXPECT_TRUE(qr) << qr.error();
  return qr ? *qr : QrImage{};
}

// A QR image without a single dark module.
QrImage blank_qr() { return QrImage{232, 232, std::vector(232 * 232, labelprinter::kOpaqueWhite)}; }

// The exact lower-case prefix "usb:" selects the serial port and is cut off, and the bare word
// "auto" is a serial address too. Other addresses are Bluetooth identifiers, less one leading
// "ble:". So "ble:usb:COM5" stays Bluetooth with "usb:COM5", while "USB:COM5" is kept whole.
TEST(PrintJob, AddressNamesTheTransport) {
  using Kind = TransportAddress::Kind;
  const struct {
    std::string_view address;
    TransportAddress expected;
  } cases[] = {
      {"usb:COM5", {Kind::Serial, "COM5"}},
      {"usb:/dev/ttyACM0", {Kind::Serial, "/dev/ttyACM0"}},
      {"usb:", {Kind::Serial, ""}},
      {"auto", {Kind::Serial, "auto"}},  // the only serial port, as in the labelprinter tool
      {"C0:11:22:33:44:55", {Kind::Ble, "C0:11:22:33:44:55"}},
      {"ble:C0:11:22:33:44:55", {Kind::Ble, "C0:11:22:33:44:55"}},
      {"usb", {Kind::Ble, "usb"}},
      {"USB:COM5", {Kind::Ble, "USB:COM5"}},
      {"ble:usb:COM5", {Kind::Ble, "usb:COM5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(parse_address(c.address), c.expected);
  }
}

TEST(PrintJob, APortThatCannotBeOpenedEndsWithTheUsbMessage) {
  // No clock or job control is passed, so this goes through the defaults. The check covers just
  // the start of the message, since what follows depends on why the port failed to open.
  auto printed = print_label("usb:/dev/tovira-no-such-port", sample_qr(), 3, LabelPreset::Mm50x30, "Ada", "L", "");
  ASSERT_FALSE(printed);
  EXPECT_TRUE(printed.error().starts_with("Could not open USB port: transport error: ")) << printed.error();
}

TEST(PrintJob, ALabelOfTheWrongSizeFailsBeforeAnyRequest) {
  SharedMock transport;
  transport.answer_handshake();
  ManualClock manual;
  // A default stop token can never be stopped, so the wrapper does not cut short any wait here.
  StopClock clock(manual, {});
  // The label is one pixel narrower than the 567 the preset needs. The handshake answers are
  // queued so that a handshake, had it come first, would have left its requests in writes.
  auto printed = print_with_transport(transport, RgbaImage(566, 354), LabelPreset::Mm50x30, 3, clock);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), "Label layout is 566\u00D7354 px but preset expects 567\u00D7354 px");
  EXPECT_TRUE(transport.mock->writes.empty());
}

TEST(PrintJob, ABlankLabelFailsAfterTheHandshakeWithoutStartingAJob) {
  SharedMock transport;
  transport.answer_handshake();
  ManualClock manual;
  StopClock clock(manual, {});
  const RgbaImage label = compose_m2_label(blank_qr(), LabelPreset::Mm50x30, "", "");
  auto printed = print_with_transport(transport, label, LabelPreset::Mm50x30, 3, clock);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), "Label image has no printable pixels; generate a QR code and try again.");
  // One connect request, and a model query as the last info request, show that the blank image did
  // not keep the handshake from running to its end.
  EXPECT_EQ(transport.payloads(command::kConnect).size(), 1u);
  EXPECT_EQ(transport.payloads(command::kPrinterInfo).back(), Bytes{8});  // the model check ran
  EXPECT_EQ(transport.mock->writes.size(), 12u);  // connect, 9 info, heartbeat, model id: nothing more
}

TEST(PrintJob, AStoppedJobStartsNoFurtherStep) {
  SharedMock transport;
  transport.answer_handshake();
  transport.answer_job();
  ManualClock manual;
  StopClock clock(manual, {});
  std::stop_source stop;
  stop.request_stop();
  const RgbaImage label = compose_m2_label(sample_qr(), LabelPreset::Mm50x30, "Ada", "Lovelace");
  // The stop arrives through the job control, not through the clock, whose token is empty. Answers
  // for the handshake and the job are queued, so empty writes mean the stop was looked at before
  // the first request.
  auto printed = print_with_transport(transport, label, LabelPreset::Mm50x30, 3, clock, {.stop = stop.get_token(), .on_pages = {}});
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), "Print cancelled.");
  EXPECT_TRUE(transport.mock->writes.empty());

  // print_label looks before it opens the transport, too.
  auto labelled = print_label("usb:/dev/tovira-no-such-port", sample_qr(), 3, LabelPreset::Mm50x30, "Ada", "L", "", clock,
                              {.stop = stop.get_token(), .on_pages = {}});
  // The port does not exist, so an attempt to open it would have given the "Could not open USB
  // port" message instead.
  ASSERT_FALSE(labelled);
  EXPECT_EQ(labelled.error(), "Print cancelled.");
}

TEST(PrintJob, SendsDensityLabelTypeOneCopyAndThePresetsPageSize) {
  SharedMock transport;
  transport.answer_handshake();
  transport.answer_job();
  ManualClock manual;
  StopClock clock(manual, {});
  // This preset is 472 dots each way, which the page size carries as 0x01D8: 1 × 256 + 216 = 472.
  const RgbaImage label = compose_m2_label(sample_qr(), LabelPreset::Mm40x40, "Ada", "Lovelace");
  auto printed = print_with_transport(transport, label, LabelPreset::Mm40x40, 5, clock);
  ASSERT_TRUE(printed) << printed.error();

  // Comparing the complete list of payloads for a command checks its bytes and also that it was
  // sent exactly once.
  EXPECT_EQ(transport.payloads(command::kSetDensity), std::vector<Bytes>{{5}});
  EXPECT_EQ(transport.payloads(command::kSetLabelType), std::vector<Bytes>{{1}});
  EXPECT_EQ(transport.payloads(command::kPrintStart), (std::vector<Bytes>{{0, 1, 0, 0, 0, 0, 0}}));
  // 472 rows, 472 columns, 1 copy, big-endian.
  EXPECT_EQ(transport.payloads(command::kSetPageSize), (std::vector<Bytes>{{0x01, 0xD8, 0x01, 0xD8, 0x00, 0x01}}));
  EXPECT_EQ(transport.payloads(command::kPrintEnd).size(), 1u);
}

TEST(PrintJob, DriverErrorsCarryTheStagePrefix) {
  const RgbaImage label = compose_m2_label(sample_qr(), LabelPreset::Mm50x30, "Ada", "Lovelace");
  const struct {
    const char* name;
    // The message shows the id in decimal: 0x1300 is 4096 + 3 × 256 = 4864.
    std::uint16_t model_id;
    std::string expected;
  } cases[] = {
      {"wrong model", 0x1300, "Handshake failed: unsupported printer model (id 4864)"},
      // The scripted printer stops answering after the handshake.
      {"no answer to the first step", 0x1200,
       "Print failed: protocol error: set_density failed: protocol error: mock transport: no response queued"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedMock transport;
    // answer_job() is left out on purpose: model 0x1200 passes the handshake, and the density step
    // is then the first to find the queue empty.
    transport.answer_handshake(c.model_id);
    ManualClock manual;
    StopClock clock(manual, {});
    auto printed = print_with_transport(transport, label, LabelPreset::Mm50x30, 3, clock);
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(), c.expected);
  }
}

TEST(PrintJob, EveryPresetMapsToItsLabelSize) {
  using labelprinter::LabelSize;
  // 50 × 70 and 40 × 40 map to Custom, with the sides in millimetres; the other three presets have
  // alternatives of their own.
  EXPECT_EQ(label_size_for(LabelPreset::Mm50x30), LabelSize(LabelSize::Size50x30{}));
  EXPECT_EQ(label_size_for(LabelPreset::Mm40x30), LabelSize(LabelSize::Size40x30{}));
  EXPECT_EQ(label_size_for(LabelPreset::Mm50x70), LabelSize(LabelSize::Custom{50, 70}));
  EXPECT_EQ(label_size_for(LabelPreset::Mm40x40), LabelSize(LabelSize::Custom{40, 40}));
  EXPECT_EQ(label_size_for(LabelPreset::Mm25x25QrOnly), LabelSize(LabelSize::Size25x25{}));
}

}  // namespace
}  // namespace tovira
