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

TEST(SerialOpen, AutoFailsUnlessExactlyOnePortIsListed) {
  struct Case {
    std::string name;
    PortLister lister;
    NiimbotError expected;
  };
  const std::vector<Case> cases = {
      {"no ports", ports({}), NiimbotError::transport("no serial ports detected")},
      {"two ports",
       ports({{"COM3", "USB 3513:0002"}, {"/dev/ttyS0", "unknown"}}),
       NiimbotError::transport(
           "multiple serial ports detected; pass --address explicitly: COM3 (USB 3513:0002), /dev/ttyS0 (unknown)")},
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

TEST(SerialOpen, AutoOpensTheOnlyPort) {
  testing::PtyPrinter printer;
  auto opened = SerialTransport::open("auto", ports({{printer.port_name(), "unknown"}}));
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
    // Tried as a port name: the system's text for a missing device.
    EXPECT_EQ(opened.error(), NiimbotError::from_system(std::make_error_code(std::errc::no_such_file_or_directory)));
  }
}

TEST(SerialOpen, SomethingThatIsNotATerminalIsRefusedWithTheSystemText) {
  const auto opened = SerialTransport::open("/dev/null");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), NiimbotError::from_system(std::error_code(ENOTTY, std::system_category())));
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
