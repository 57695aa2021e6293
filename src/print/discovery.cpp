#include "print/discovery.hpp"

#include <algorithm>
#include <iostream>

namespace tovira {

std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices() {
  return scan_devices(&labelprinter::SerialTransport::list_ports, std::cerr);
}

std::expected<std::vector<PrinterDeviceEntry>, std::string> scan_devices(const labelprinter::PortLister& list_ports,
                                                                         std::ostream& errors) {
  auto ports = list_ports();
  if (!ports) {
    errors << "USB port scan failed: " << ports.error().display() << '\n';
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

std::string choose_device(std::span<const PrinterDeviceEntry> devices, std::string_view current) {
  if (devices.empty()) return std::string(current);
  const auto listed = [&](const PrinterDeviceEntry& d) { return d.address == current; };
  if (!current.empty() && std::ranges::any_of(devices, listed)) return std::string(current);
  if (devices.size() == 1) return devices.front().address;
  const auto usb = std::ranges::find_if(devices, [](const PrinterDeviceEntry& d) { return d.address.starts_with("usb:"); });
  return usb != devices.end() ? usb->address : devices.front().address;
}

}  // namespace tovira
