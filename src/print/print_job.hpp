// The print job as the front end sees it: from the QR code and the name to a
// printed label, or one line of text saying why not.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "export/label.hpp"
#include "labelprinter/clock.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// address: "usb:" + serial port name, or a Bluetooth LE identifier,
// optionally prefixed "ble:". Blocks for the whole job; closes the transport
// before returning. On failure returns the message for the status line.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last);

// The same, with every wait, deadline and pause of the job taken on `clock`.
// Once `stop` is requested the job ends before its next step with "Print
// cancelled."
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last,
                                             labelprinter::Clock& clock, std::stop_token stop = {});

// Which transport an address names, and the name to open it by: "usb:COM5"
// is serial port "COM5"; "ble:X" and any other text X are Bluetooth LE
// identifier X (so a bare "usb" goes to Bluetooth LE).
struct TransportAddress {
  enum class Kind : std::uint8_t { Serial, Ble };
  Kind kind;
  std::string_view name;

  friend bool operator==(const TransportAddress&, const TransportAddress&) = default;
};
TransportAddress parse_address(std::string_view address);

}  // namespace tovira
