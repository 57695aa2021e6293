// Printer discovery and the remembered printer.
#pragma once

#include <string>

namespace tovira {

struct PrinterDeviceEntry {
  std::string label;    // "Niimbot USB (" + port + ")"
  std::string address;  // "usb:" + port

  friend bool operator==(const PrinterDeviceEntry&, const PrinterDeviceEntry&) = default;
};

}  // namespace tovira
