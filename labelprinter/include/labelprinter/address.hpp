// Printing by address: the one reading of a printer address, shared by the
// labelprinter tool and the application, and the opening of the transport it
// names.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "labelprinter/ble.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/serial.hpp"

namespace labelprinter {

struct PrinterAddress {
  enum class Kind : std::uint8_t { Serial, Ble };
  Kind kind;
  // The serial port name ("auto": the only port there is) or the Bluetooth
  // LE identifier. Views the text parse_address was given.
  std::string_view name;

  friend bool operator==(const PrinterAddress&, const PrinterAddress&) = default;
};

// "auto" (exactly) is the only serial port; "usb:PORT" is serial port PORT;
// "ble:X" and any other text X is Bluetooth LE identifier X. Prefixes are
// lower case only, so "USB:COM5" and a bare "usb" name Bluetooth LE devices.
constexpr PrinterAddress parse_address(std::string_view address) {
  if (address == "auto") return {PrinterAddress::Kind::Serial, address};
  if (address.starts_with("usb:")) return {PrinterAddress::Kind::Serial, address.substr(4)};
  if (address.starts_with("ble:")) address.remove_prefix(4);
  return {PrinterAddress::Kind::Ble, address};
}

// Opens the transport `address` names (SerialTransport::open or
// BleTransport::connect) and hands it, by value, to `job`, which must accept
// either and return the same type R for both. The error is the opening's;
// the job's own outcome is inside R. The transport is closed when `job`
// drops it, at the latest when it returns.
template <class Job>
auto with_transport(const PrinterAddress& address, Clock& clock, Job&& job)
    -> Result<std::invoke_result_t<Job, SerialTransport>> {
  static_assert(std::is_same_v<std::invoke_result_t<Job, SerialTransport>, std::invoke_result_t<Job, BleTransport>>);
  if (address.kind == PrinterAddress::Kind::Serial) {
    auto transport = SerialTransport::open(address.name, clock);
    if (!transport) return fail(std::move(transport.error()));
    return std::forward<Job>(job)(std::move(*transport));
  }
  auto transport = BleTransport::connect(address.name, clock);
  if (!transport) return fail(std::move(transport.error()));
  return std::forward<Job>(job)(std::move(*transport));
}

}  // namespace labelprinter
