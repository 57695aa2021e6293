// The print job as the front end sees it: from the QR code and the name to a
// printed label, or one line of text saying why not.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "label/label.hpp"
#include "labelprinter/address.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/print_task.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// address: "usb:" + serial port name, or a Bluetooth LE identifier,
// optionally prefixed "ble:" (read by parse_address). Blocks for the whole job; closes the transport
// before returning. On failure returns the message for the status line.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last);

// The most labels one job prints from the window.
inline constexpr std::uint16_t kMaxCopies = 99;

// How many labels a job prints and what its caller watches meanwhile.
struct JobControl {
  std::uint16_t copies = 1;  // 1..kMaxCopies from the window; sent as one page with this count
  // Once requested the job ends before its next step, or between two copies,
  // with "Print cancelled."
  std::stop_token stop;
  // Called on the job's thread as the printer's count of printed labels
  // rises: printed so far, copies.
  std::function<void(std::uint16_t printed, std::uint16_t copies)> on_pages;
};

// The same, with every wait, deadline and pause of the job taken on `clock`.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last,
                                             labelprinter::Clock& clock, const JobControl& job = {});

// Addresses are read as the driver reads them, the same as the labelprinter
// tool: "usb:COM5" is serial port "COM5", "auto" the only serial port, "ble:X"
// and any other text X Bluetooth LE identifier X.
using TransportAddress = labelprinter::PrinterAddress;
using labelprinter::parse_address;

}  // namespace tovira
