// Finding printers: USB ones among the serial ports, Bluetooth LE ones by a
// radio scan; and which one to select.
#pragma once

#include <expected>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/ble.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/serial.hpp"
#include "print/devices.hpp"

namespace tovira {

// The printer's USB vendor and product ids as describe_port renders them.
inline constexpr std::string_view kPrinterUsbId = "3513:0002";
inline constexpr std::string_view kNoPrintersMessage =
    "No Niimbot printers found. Connect USB-C or ensure Bluetooth is on.";

// The driver's Bluetooth LE scan (3 s, filtered to the printers' name
// prefixes); its waits go through the clock it is given, and it passes each
// printer to the handler as soon as it is heard.
using BleScanner = std::function<labelprinter::Result<std::vector<labelprinter::BleDevice>>(
    labelprinter::Clock&, const labelprinter::BleFoundHandler&)>;

// Told about each Bluetooth LE printer as it is heard, as its entry; false
// ends the scan early.
using EntryHandler = std::function<bool(PrinterDeviceEntry)>;

// Where a scan looks; replaceable in tests. Both run on the scan worker.
struct Discovery {
  labelprinter::PortLister list_ports;
  BleScanner scan_ble;
};

// The serial port enumeration and the driver's default Bluetooth LE scan.
Discovery platform_discovery();

// The serial ports whose description contains kPrinterUsbId, in enumeration
// order (no sorting, duplicates kept), as entries "Niimbot USB (COM3)" /
// "usb:COM3". Never an empty list: no match gives kNoPrintersMessage. A
// failing enumeration writes "USB port scan failed: {}" and a line end to
// `errors` and counts as no ports. Blocking.
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices();
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices(const labelprinter::PortLister& list_ports,
                                                                         std::ostream& errors);

// The Bluetooth LE printers a scan found, as entries "Niimbot BLE (NAME)"
// (the device path when no name is advertised) / "ble:" + device path, in
// the driver's order; each is also passed to `on_heard` when first heard. On
// failure, the one sentence that tells the user why Bluetooth LE was skipped
// (ble_skipped_message). Blocking.
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_ble_devices(const BleScanner& scan,
                                                                             labelprinter::Clock& clock,
                                                                             const EntryHandler& on_heard = {});

// Why a failed Bluetooth LE scan found nothing, for the status line: BlueZ
// missing, no adapter, adapter off, access refused, or the driver's text.
std::string ble_skipped_message(const labelprinter::NiimbotError& error);

// The status of a scan that found nothing. `ble_skipped` is the scan's note
// when Bluetooth LE was skipped: its reason is kept, as no USB printer
// explains the empty list either.
std::string no_printers_message(const std::optional<std::string>& ble_skipped);

// `first` then `second`, leaving out every entry whose address is already
// listed before it.
std::vector<PrinterDeviceEntry> merge_devices(std::vector<PrinterDeviceEntry> first,
                                              std::span<const PrinterDeviceEntry> second);

// The address to select after a scan: `current` if it is listed (exact
// match), else the only entry, else the first "usb:" entry, else the first
// entry. An empty list leaves `current` as it is.
std::string choose_device(std::span<const PrinterDeviceEntry> devices, std::string_view current);

}  // namespace tovira
