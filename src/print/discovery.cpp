/*
 * Finds printers over USB and Bluetooth LE and turns both into entries whose address prefix,
 * "usb:" or "ble:", tells them apart. The two scans run separately, since either may fail without
 * spoiling the other; their lists can then be joined by merge_devices and passed to choose_device
 * for a selection. Failures become sentences for the user. The port lister, scanner and clock are
 * handed in, so the logic runs without hardware.
 */
#include "print/discovery.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <unordered_set>

namespace tovira {
namespace {

using labelprinter::NiimbotError;

// The search is case-sensitive, so the fragment tables list spelling variants such as "Not Ready"
// and "NotReady" separately.
bool mentions_any(std::string_view text, std::span<const std::string_view> needles) {
  return std::ranges::any_of(needles, [&](std::string_view needle) { return text.find(needle) != text.npos; });
}

}  // namespace

Discovery platform_discovery() {
  return {
      .list_ports = &labelprinter::SerialTransport::list_ports,
      .scan_ble = [](labelprinter::Clock& clock, const labelprinter::BleFoundHandler& on_found) {
        return labelprinter::BleTransport::scan(std::nullopt, clock, on_found);
      },
  };
}

std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices() {
  return scan_devices(&labelprinter::SerialTransport::list_ports, std::cerr);
}

std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices(const labelprinter::PortLister& list_ports,
                                                                         std::ostream& errors) {
  auto ports = list_ports();
  if (!ports) {
    errors << "USB port scan failed: " << ports.error().display() << '\n';
    // Replaces the error with an empty list so that the loop below can read it. The user then gets
    // the ordinary message for no printers, and the cause goes only to the error stream.
    ports.emplace();
  }
  std::vector<PrinterDeviceEntry> devices;
  for (const auto& port : *ports) {
    if (port.description.find(kPrinterUsbId) == std::string::npos) continue;
    devices.push_back({"Niimbot USB (" + port.port_name + ")", "usb:" + port.port_name});
  }
  if (devices.empty()) return std::unexpected(std::string(kNoPrintersMessage));
  return devices;
}

namespace {

// Only the label falls back to the address when the name is empty; the entry's address always
// comes from the device, so two printers of the same name stay distinct.
PrinterDeviceEntry ble_entry(const labelprinter::BleDevice& device) {
  const std::string& shown = device.name.empty() ? device.address : device.name;
  return {"Niimbot BLE (" + shown + ")", "ble:" + device.address};
}

}  // namespace

// An empty result is a success here, unlike in scan_devices: the error text is reserved for a scan
// that failed.
std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_ble_devices(const BleScanner& scan,
                                                                             labelprinter::Clock& clock,
                                                                             const EntryHandler& on_heard) {
  labelprinter::BleFoundHandler on_found;
  // Without a listener on_found stays empty. Otherwise the lambda hands back the listener's
  // answer, which is how a false reaches the scanner. It holds on_heard by reference, so it must
  // not be kept beyond this call.
  if (on_heard) on_found = [&](const labelprinter::BleDevice& device) { return on_heard(ble_entry(device)); };
  auto found = scan(clock, on_found);
  if (!found) return std::unexpected(ble_skipped_message(found.error()));
  std::vector<PrinterDeviceEntry> devices;
  for (const auto& device : *found) devices.push_back(ble_entry(device));
  return devices;
}

// The order of the tests matters because one text can match several tables.
// "org.bluez.Error.NotReady" contains both "NotReady" and "org.bluez"; as kOff is tried before
// kNoBluez, it is reported as Bluetooth being off and not as a missing service.
std::string ble_skipped_message(const NiimbotError& error) {
  // The driver passes on the texts of D-Bus, BlueZ, Windows and the system; these
  // fragments are how each cause reads there.
  static constexpr std::array<std::string_view, 7> kNoBluez = {
      "org.bluez",         "not provided by any .service files", "not activatable",   "ServiceUnknown",
      "Failed to open bus", "No such file or directory",         "Connection refused"};
  static constexpr std::array<std::string_view, 5> kDenied = {"Permission denied", "AccessDenied", "Access denied",
                                                              "Not Authorized", "Rejected send message"};
  static constexpr std::array<std::string_view, 5> kOff = {"Not Ready", "NotReady", "Not Powered", "Blocked",
                                                           "switched off"};
  const std::string& text = error.message();
  // This text is compared whole, while the other causes are matched by fragments inside longer
  // messages.
  if (text == "no bluetooth adapter found") return "No Bluetooth adapter found; showing USB printers only.";
  if (mentions_any(text, kDenied)) return "Bluetooth access was denied; showing USB printers only.";
  if (mentions_any(text, kOff)) return "Bluetooth is off; showing USB printers only.";
  if (mentions_any(text, kNoBluez)) return "Bluetooth service is not running; showing USB printers only.";
  return "Bluetooth scan failed (" + error.display() + "); showing USB printers only.";
}

std::string no_printers_message(const std::optional<std::string>& ble_skipped) {
  if (!ble_skipped) return std::string(kNoPrintersMessage);
  return "No Niimbot printers found. " + *ble_skipped;
}

// The first entry seen for an address wins, so its label is the one kept. Duplicates within either
// list are dropped as well.
std::vector<PrinterDeviceEntry> merge_devices(std::vector<PrinterDeviceEntry> first,
                                              std::span<const PrinterDeviceEntry> second) {
  std::vector<PrinterDeviceEntry> merged;
  std::unordered_set<std::string> seen;
  for (auto& entry : first) {
    // The set stores its own copy of the address, so the entry can be moved from afterwards.
    if (seen.insert(entry.address).second) merged.push_back(std::move(entry));
  }
  for (const auto& entry : second) {
    if (seen.insert(entry.address).second) merged.push_back(entry);
  }
  return merged;
}

// If the current "usb:COM9" has gone and the list holds a Bluetooth entry followed by "usb:COM3",
// the result is "usb:COM3". The empty-list test comes first because the later steps read the front
// entry.
std::string choose_device(std::span<const PrinterDeviceEntry> devices, std::string_view current) {
  if (devices.empty()) return std::string(current);
  const auto listed = [&](const PrinterDeviceEntry& d) { return d.address == current; };
  if (!current.empty() && std::ranges::any_of(devices, listed)) return std::string(current);
  if (devices.size() == 1) return devices.front().address;
  const auto usb = std::ranges::find_if(devices, [](const PrinterDeviceEntry& d) { return d.address.starts_with("usb:"); });
  return usb != devices.end() ? usb->address : devices.front().address;
}

}  // namespace tovira
