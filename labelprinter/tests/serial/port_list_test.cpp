// Port descriptions and the PCI detection that libserialport lacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "labelprinter/serial.hpp"
#include "port_list.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

// Ids come out as four lower-case hex digits padded with zeros, so 0x1A and 0x5 give "001a:0005".
// Only the Usb kind shows them: the Bluetooth case carries 3513:0002 and its text leaves them out,
// while a USB port with zero ids still prints both.
TEST(DescribePort, KindsAndUsbIds) {
  struct Case {
    SerialPortKind kind;
    std::uint16_t vendor, product;
    std::string text;
  };
  const Case cases[] = {
      {SerialPortKind::Usb, 0x1A, 0x5, "USB 001a:0005"},
      {SerialPortKind::Usb, 0x3513, 0x0002, "USB 3513:0002"},
      {SerialPortKind::Usb, 0xABCD, 0xEF01, "USB abcd:ef01"},
      {SerialPortKind::Usb, 0, 0, "USB 0000:0000"},
      {SerialPortKind::Pci, 0, 0, "PCI serial"},
      {SerialPortKind::Bluetooth, 0x3513, 0x0002, "Bluetooth serial"},
      {SerialPortKind::Unknown, 0, 0, "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_port(c.kind, c.vendor, c.product), c.text);
}

TEST(NativePortKind, PciOnlyWhenSysfsNamesThePciBus) {
  const fs::path root = fs::temp_directory_path() / ("serial-sysfs-" + std::to_string(::getpid()));
  // A folder left under the same process id would make create_symlink throw on the existing link.
  fs::remove_all(root);
  // Nothing is created at the link's target, so the kind has to come from the path the link holds.
  const auto add_port = [&](const std::string& name, const fs::path& subsystem) {
    fs::create_directories(root / name / "device");
    fs::create_symlink(subsystem, root / name / "device" / "subsystem");
  };
  add_port("ttyS4", "../../../../bus/pci");
  add_port("ttyS0", "../../../bus/platform");
  fs::create_directories(root / "ttyS1" / "device");  // no subsystem link

  EXPECT_EQ(serial_detail::native_port_kind("/dev/ttyS4", root), SerialPortKind::Pci);
  // The bare name must find the same entry as the /dev/ path.
  EXPECT_EQ(serial_detail::native_port_kind("ttyS4", root), SerialPortKind::Pci);
  EXPECT_EQ(serial_detail::native_port_kind("/dev/ttyS0", root), SerialPortKind::Unknown);
  EXPECT_EQ(serial_detail::native_port_kind("/dev/ttyS1", root), SerialPortKind::Unknown);
  // ttyS9 was never added: a missing entry gives Unknown, not an error.
  EXPECT_EQ(serial_detail::native_port_kind("/dev/ttyS9", root), SerialPortKind::Unknown);
  EXPECT_EQ(serial_detail::native_port_kind("", root), SerialPortKind::Unknown);
  fs::remove_all(root);
}

}  // namespace
}  // namespace labelprinter
