/*
 * Lists serial ports and gives each a short description. list_system_ports walks libserialport's
 * list, and describe picks a kind by transport, asking native_port_kind about native ports.
 * describe_port turns the kind into text, which is_printer_port later compares for equality, so
 * the wording matters beyond display.
 */
#include "port_list.hpp"

#include <fmt/format.h>
#include <libserialport.h>

#include <memory>
#include <string>
#include <system_error>

namespace labelprinter {

std::string describe_port(SerialPortKind kind, std::uint16_t usb_vendor_id, std::uint16_t usb_product_id) {
  switch (kind) {
    // IDs are zero-padded lowercase hex: 0x1a and 0x2b give "USB 001a:002b".
    case SerialPortKind::Usb: return fmt::format("USB {:04x}:{:04x}", usb_vendor_id, usb_product_id);
    case SerialPortKind::Pci: return "PCI serial";
    case SerialPortKind::Bluetooth: return "Bluetooth serial";
    case SerialPortKind::Unknown: break;
  }
  return "unknown";
}

namespace serial_detail {
namespace {

// libserialport keeps an OS text only for SP_ERR_FAIL; the other codes are
// its own conditions.
std::string enumeration_error_text(sp_return code) {
  switch (code) {
    case SP_ERR_FAIL: {
      // The library allocates this text, so its own function must free it.
      std::unique_ptr<char, decltype(&sp_free_error_message)> message(sp_last_error_message(),
                                                                      &sp_free_error_message);
      return message ? std::string(message.get()) : std::string("serial port enumeration failed");
    }
    case SP_ERR_MEM: return std::make_error_code(std::errc::not_enough_memory).message();
    case SP_ERR_SUPP: return "serial port enumeration is not supported on this platform";
    default: return "serial port enumeration failed";
  }
}

std::string describe(const sp_port* port) {
  switch (sp_get_port_transport(port)) {
    case SP_TRANSPORT_USB: {
      int vendor = 0;
      int product = 0;
      // A failed query clears both IDs, so the port is still listed, as "USB 0000:0000".
      if (sp_get_port_usb_vid_pid(port, &vendor, &product) != SP_OK) vendor = product = 0;
      return describe_port(SerialPortKind::Usb, static_cast<std::uint16_t>(vendor),
                           static_cast<std::uint16_t>(product));
    }
    case SP_TRANSPORT_BLUETOOTH: return describe_port(SerialPortKind::Bluetooth);
    case SP_TRANSPORT_NATIVE: break;
  }
  return describe_port(native_port_kind(sp_get_port_name(port)));
}

}  // namespace

Result<std::vector<SerialDevice>> list_system_ports() {
  sp_port** ports = nullptr;
  const sp_return code = sp_list_ports(&ports);
  if (code != SP_OK) return fail(NiimbotError::transport(enumeration_error_text(code)));
  // Frees the array and its ports on return; nothing in the result may point into them.
  std::unique_ptr<sp_port*, decltype(&sp_free_port_list)> owner(ports, &sp_free_port_list);

  std::vector<SerialDevice> devices;
  // A null entry ends the array, so a machine without ports yields an empty vector, not an error.
  for (sp_port** port = ports; *port != nullptr; ++port) {
    devices.push_back({sp_get_port_name(*port), describe(*port)});
  }
  return devices;
}

SerialPortKind native_port_kind(std::string_view port_name, const std::filesystem::path& tty_class_dir) {
  // "/dev/ttyS4" -> "ttyS4"
  const std::filesystem::path name = std::filesystem::path(port_name).filename();
  // A name ending in a slash, such as "/dev/", has no filename to look up.
  if (name.empty()) return SerialPortKind::Unknown;
  std::error_code error;
  // With the error code overload, a missing link becomes Unknown instead of an exception.
  const auto subsystem = std::filesystem::read_symlink(tty_class_dir / name / "device" / "subsystem", error);
  if (error) return SerialPortKind::Unknown;
  // Only the link target's last component counts: "../../bus/pci" gives "pci".
  return subsystem.filename() == "pci" ? SerialPortKind::Pci : SerialPortKind::Unknown;
}

}  // namespace serial_detail
}  // namespace labelprinter
