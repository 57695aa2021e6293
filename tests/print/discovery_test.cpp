// Which serial ports are printers, and which printer gets selected.
#include "print/discovery.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tovira {
namespace {

using labelprinter::NiimbotError;
using labelprinter::Result;
using labelprinter::SerialDevice;

// The lister owns a copy of the list and hands out a fresh copy on each call, so a scan needs no
// hardware and the caller's list may go away.
labelprinter::PortLister ports(std::vector<SerialDevice> devices) {
  return [devices] { return Result<std::vector<SerialDevice>>(devices); };
}

TEST(ScanDevices, KeepsThePortsWithThePrintersUsbIdInEnumerationOrder) {
  struct Case {
    std::string name;
    std::vector<SerialDevice> ports;
    std::vector<PrinterDeviceEntry> expected;
  };
  // The id is looked for as a substring of the description, so 3513:0002 counts even without the
  // USB prefix. The port name then appears twice in an entry, in brackets in the label and after
  // usb: in the address: COM3 gives "Niimbot USB (COM3)" and "usb:COM3".
  const std::vector<Case> cases = {
      {"one printer among other ports",
       {{"COM3", "USB 3513:0002"}, {"COM4", "USB 1a86:7523"}, {"COM5", "Bluetooth serial"}},
       {{"Niimbot USB (COM3)", "usb:COM3"}}},
      {"two printers, not sorted",
       {{"COM9", "USB 3513:0002"}, {"COM4", "unknown"}, {"COM2", "USB 3513:0002"}},
       {{"Niimbot USB (COM9)", "usb:COM9"}, {"Niimbot USB (COM2)", "usb:COM2"}}},
      {"duplicates kept", {{"COM3", "USB 3513:0002"}, {"COM3", "USB 3513:0002"}},
       {{"Niimbot USB (COM3)", "usb:COM3"}, {"Niimbot USB (COM3)", "usb:COM3"}}},
      {"id anywhere in the description", {{"/dev/ttyACM0", "xx3513:0002xx"}}, {{"Niimbot USB (/dev/ttyACM0)", "usb:/dev/ttyACM0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream errors;
    const auto found = scan_devices(ports(c.ports), errors);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, c.expected);
    EXPECT_EQ(errors.str(), "");
  }
}

TEST(ScanDevices, NoPrinterIsTheNoPrintersMessage) {
  // ASSERT_FALSE returns from this lambda alone, so a wrongly successful scan skips the read of
  // error() and the later checks still run.
  const auto expect_message = [](const auto& found) {
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "No Niimbot printers found. Connect USB-C or ensure Bluetooth is on.");
  };
  std::ostringstream errors;
  expect_message(scan_devices(ports({}), errors));
  // Other USB ids, including a near miss on the product id.
  expect_message(scan_devices(ports({{"COM4", "USB 1a86:7523"}, {"COM6", "USB 3513:0020"}}), errors));
  // Finding no printer among the ports is an ordinary outcome that writes nothing, which also lets
  // the last check compare the stream's whole content.
  EXPECT_EQ(errors.str(), "");

  // A failed enumeration is reported on the error stream only.
  expect_message(scan_devices([] { return Result<std::vector<SerialDevice>>(std::unexpected(NiimbotError::transport("Permission denied"))); },
                              errors));
  EXPECT_EQ(errors.str(), "USB port scan failed: transport error: Permission denied\n");
}

TEST(ChooseDevice, KeepsTheCurrentAddressElseTheOnlyElseTheFirstUsb) {
  const PrinterDeviceEntry com3{"Niimbot USB (COM3)", "usb:COM3"};
  const PrinterDeviceEntry com7{"Niimbot USB (COM7)", "usb:COM7"};
  const PrinterDeviceEntry ble{"Printer", "AA:BB:CC:DD:EE:FF"};
  struct Case {
    std::string name;
    std::vector<PrinterDeviceEntry> devices;
    std::string current;
    std::string expected;
  };
  // The rules run in order: an exact, case-sensitive match with the current address, then a sole
  // entry whatever its kind, then the first usb: entry, then the first entry. For {ble, com7,
  // com3} with nothing selected, the first two do not apply and the third gives usb:COM7. With no
  // devices the current address comes back unchanged.
  const std::vector<Case> cases = {
      {"nothing selected, two found", {com3, com7}, "", "usb:COM3"},
      {"current still listed", {com3, com7}, "usb:COM7", "usb:COM7"},
      {"remembered printer gone", {com3}, "usb:COM7", "usb:COM3"},
      {"match is exact", {com3, com7}, "usb:com7", "usb:COM3"},
      {"Bluetooth address replaced", {com7}, "AA:BB:CC:DD:EE:FF", "usb:COM7"},
      {"only entry, not usb", {ble}, "usb:COM7", "AA:BB:CC:DD:EE:FF"},
      {"first usb entry wins", {ble, com7, com3}, "", "usb:COM7"},
      {"no usb entry: first", {ble, {"Other", "ble:11:22"}}, "", "AA:BB:CC:DD:EE:FF"},
      {"empty list keeps the selection", {}, "usb:COM7", "usb:COM7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_device(c.devices, c.current), c.expected);
  }
}

TEST(BleSkippedMessage, NamesTheCauseFromTheTextsBluezAndDbusGive) {
  // Shared wording must not decide the cause: "Failed to open bus" occurs with a missing service
  // and with denied access, and so does org.bluez, so the rest of the text has to tell them apart.
  // A text that fits no known cause is quoted in the general sentence.
  const struct {
    std::string error;
    std::string sentence;
  } cases[] = {
      {"Failed to open bus (No such file or directory)", "Bluetooth service is not running; showing USB printers only."},
      {"The name org.bluez was not provided by any .service files",
       "Bluetooth service is not running; showing USB printers only."},
      {"no bluetooth adapter found", "No Bluetooth adapter found; showing USB printers only."},
      {"Resource Not Ready", "Bluetooth is off; showing USB printers only."},
      {"Failed to open bus (Permission denied)", "Bluetooth access was denied; showing USB printers only."},
      {"Rejected send message, 1 matched rules; type=\"method_call\", interface=\"org.bluez.Adapter1\"",
       "Bluetooth access was denied; showing USB printers only."},
      {"Bluetooth is switched off", "Bluetooth is off; showing USB printers only."},
      {"Operation already in progress",
       "Bluetooth scan failed (transport error: Operation already in progress); showing USB printers only."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The text travels as a transport error, which is where the "transport error: " in the
    // fallback sentence comes from.
    EXPECT_EQ(ble_skipped_message(NiimbotError::transport(c.error)), c.sentence);
  }
}

}  // namespace
}  // namespace tovira
