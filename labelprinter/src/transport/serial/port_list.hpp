// The machine's serial ports, enumerated through libserialport.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "labelprinter/error.hpp"
#include "labelprinter/serial.hpp"

namespace labelprinter::serial_detail {

// Every serial port in enumeration order, each described by describe_port.
Result<std::vector<SerialDevice>> list_system_ports();

// libserialport reports PCI cards as plain native ports; Linux shows the bus
// as /sys/class/tty/<name>/device/subsystem -> .../pci. Pci when that link
// names the pci bus, Unknown otherwise (no sysfs, platform UARTs, ...).
SerialPortKind native_port_kind(std::string_view port_name,
                                const std::filesystem::path& tty_class_dir = "/sys/class/tty");

}  // namespace labelprinter::serial_detail
