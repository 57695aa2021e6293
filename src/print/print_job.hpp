// The print job as the front end sees it: from the QR code and the name to a
// printed label, or one line of text saying why not.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "export/label.hpp"
#include "labelprinter/address.hpp"
#include "labelprinter/clock.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// address: "usb:" + serial port name, or a Bluetooth LE identifier,
// optionally prefixed "ble:" (read by parse_address). Blocks for the whole job; closes the transport
// before returning. On failure returns the message for the status line.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last);

// The same, with every wait, deadline and pause of the job taken on `clock`.
// Once `stop` is requested the job ends before its next step with "Print
// cancelled."
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last,
                                             labelprinter::Clock& clock, std::stop_token stop = {});

// Addresses are read as the driver reads them, the same as the labelprinter
// tool: "usb:COM5" is serial port "COM5", "auto" the only serial port, "ble:X"
// and any other text X Bluetooth LE identifier X.
using TransportAddress = labelprinter::PrinterAddress;
using labelprinter::parse_address;

}  // namespace tovira
