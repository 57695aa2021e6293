// Finding USB printers among the serial ports, and which one to select.
#pragma once

#include <expected>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/serial.hpp"
#include "print/devices.hpp"

namespace tovira {

// The printer's USB vendor and product ids as describe_port renders them.
inline constexpr std::string_view kPrinterUsbId = "3513:0002";
inline constexpr std::string_view kNoPrintersMessage =
    "No Niimbot printers found. Connect USB-C or ensure Bluetooth is on.";

// The serial ports whose description contains kPrinterUsbId, in enumeration
// order (no sorting, duplicates kept), as entries "Niimbot USB (COM3)" /
// "usb:COM3". Never an empty list: no match gives kNoPrintersMessage. A
// failing enumeration writes "USB port scan failed: {}" and a line end to
// `errors` and counts as no ports. Blocking.
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices();
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices(const labelprinter::PortLister& list_ports,
                                                                         std::ostream& errors);

// The address to select after a scan: `current` if it is listed (exact
// match), else the only entry, else the first "usb:" entry, else the first
// entry. An empty list leaves `current` as it is.
std::string choose_device(std::span<const PrinterDeviceEntry> devices, std::string_view current);

}  // namespace tovira
