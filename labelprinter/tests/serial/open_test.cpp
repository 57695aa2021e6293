// Opening by name and the automatic choice of port, through the port-list seam.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "labelprinter/serial.hpp"
#include "pty_printer.hpp"

namespace labelprinter {
namespace {

PortLister ports(std::vector<SerialDevice> devices) {
  return [devices] { return Result<std::vector<SerialDevice>>(devices); };
}

// "auto" takes only a port that identifies as the printer (USB 3513:0002),
// as the window's scan does; anything else is refused at once with what was
// seen, before any port is opened.
TEST(SerialOpen, AutoRefusesUnlessExactlyOnePrinterIsListed) {
  struct Case {
    std::string name;
    PortLister lister;
    NiimbotError expected;
  };
  const std::vector<Case> cases = {
      {"no ports", ports({}), NiimbotError::transport("no serial ports detected")},
      {"one port that is not the printer", ports({{"/dev/tovira-test-ttyS0", "unknown"}}),
       NiimbotError::transport("no printer found (USB 3513:0002); serial ports seen: /dev/tovira-test-ttyS0 (unknown)")},
      {"another USB device", ports({{"/dev/ttyACM7", "USB 1a86:7523"}, {"/dev/ttyS0", "unknown"}}),
       NiimbotError::transport(
           "no printer found (USB 3513:0002); serial ports seen: /dev/ttyACM7 (USB 1a86:7523), /dev/ttyS0 (unknown)")},
      {"two printers",
       ports({{"COM3", "USB 3513:0002"}, {"/dev/ttyS0", "unknown"}, {"COM4", "USB 3513:0002"}}),
       NiimbotError::transport(
           "multiple printers detected; pass --address explicitly: COM3 (USB 3513:0002), COM4 (USB 3513:0002)")},
      {"enumeration failure", [] { return Result<std::vector<SerialDevice>>(fail(NiimbotError::transport("boom"))); },
       NiimbotError::transport("boom")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = SerialTransport::open("auto", c.lister);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.expected);
  }
  EXPECT_EQ(NiimbotError::transport("no serial ports detected").display(), "transport error: no serial ports detected");
}

// A port that exists but does not identify as the printer is never opened,
// even when it is the only one; the printer is found among other ports.
TEST(SerialOpen, AutoOpensTheOnlyPrinter) {
  testing::PtyPrinter other;
  const auto alone = SerialTransport::open("auto", ports({{other.port_name(), "unknown"}}));
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error().kind(), NiimbotError::Kind::Transport);
  EXPECT_TRUE(alone.error().message().starts_with("no printer found")) << alone.error().display();

  testing::PtyPrinter printer;
  auto opened = SerialTransport::open(
      "auto", ports({{other.port_name(), "unknown"}, {printer.port_name(), "USB 3513:0002"}}));
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ(opened->port_name(), printer.port_name());
}

TEST(SerialOpen, OnlyLowerCaseAutoIsTheAutomaticChoice) {
  for (const char* address : {"AUTO", "Auto", " auto"}) {
    SCOPED_TRACE(address);
    bool listed = false;
    const auto opened = SerialTransport::open(address, [&] {
      listed = true;
      return Result<std::vector<SerialDevice>>(std::vector<SerialDevice>{});
    });
    EXPECT_FALSE(listed);
    ASSERT_FALSE(opened);
    // Tried as a port name: the system's text for a missing device, after
    // the name, so the user sees which port it was.
    EXPECT_EQ(opened.error(), NiimbotError::transport(std::string(address) + ": " +
                                                      std::make_error_code(std::errc::no_such_file_or_directory).message()));
  }
}

TEST(SerialOpen, SomethingThatIsNotATerminalIsRefusedWithTheSystemText) {
  const auto opened = SerialTransport::open("/dev/null");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(),
            NiimbotError::transport("/dev/null: " + std::error_code(ENOTTY, std::system_category()).message()));
}

}  // namespace
}  // namespace labelprinter

namespace labelprinter {
namespace {

TEST(SerialOpen, ASecondOpenerOfAPortInUseIsToldItIsBusy) {
  testing::PtyPrinter printer;
  auto first = std::make_optional(SerialTransport::open(printer.port_name()));
  ASSERT_TRUE(*first) << (*first).error().display();

  const auto second = SerialTransport::open(printer.port_name());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().display(),
            "transport error: port is busy: " + printer.port_name() + " is open in another program");

  first.reset();  // closing the port frees it
  const auto third = SerialTransport::open(printer.port_name());
  EXPECT_TRUE(third) << third.error().display();
}

}  // namespace
}  // namespace labelprinter
