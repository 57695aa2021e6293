// One printer the panel can list and print to.
#pragma once

#include <string>

namespace tovira {

struct PrinterDeviceEntry {
  std::string label;    // "Niimbot USB (COM3)" or "Niimbot BLE (M2_H-1234)"
  std::string address;  // "usb:COM3" or "ble:" + BlueZ device path

  friend bool operator==(const PrinterDeviceEntry&, const PrinterDeviceEntry&) = default;
};

}  // namespace tovira
