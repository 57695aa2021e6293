// The print job as the front end sees it: from the QR code and the name to a
// printed label, or one line of text saying why not.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "export/label.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// address: "usb:" + serial port name, or a Bluetooth LE identifier,
// optionally prefixed "ble:". Blocks for the whole job; closes the transport
// before returning. On failure returns the message for the status line.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last);

}  // namespace tovira
