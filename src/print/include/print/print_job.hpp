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
// The label's dots are read back first: a code that does not decode to
// qr.link is refused with readback_refusal before any printer is asked.
// `phone` is the phone line to print (label_phone_line; empty for none), set
// as plan_label sets it on `preset`.
[[nodiscard]] std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr,
                                                           std::uint8_t density, LabelPreset preset,
                                                           std::string_view first, std::string_view last,
                                                           std::string_view phone);

// The most labels one job prints, as on the command line.
using labelprinter::kMaxCopies;

// How many labels a job prints and what its caller watches meanwhile.
struct JobControl {
  std::uint16_t copies = 1;  // 1..kMaxCopies; sent as one page with this count
  // May be requested at any moment, from any thread: the job ends at once
  // where it is. A printer that already has the page size is told to end
  // the job (print end, a few seconds at most) before the job returns. The
  // job then ends with "Print cancelled." only if no page was under way or
  // the printer acknowledged the end; otherwise with a failure saying so.
  std::stop_token stop;
  // Called on the job's thread as the printer's count of printed labels
  // rises: printed so far, copies.
  std::function<void(std::uint16_t printed, std::uint16_t copies)> on_pages;
};

// The same, with every wait, deadline and pause of the job taken on `clock`
// (which a stop runs out until the print sequence starts; see StopClock).
[[nodiscard]] std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr,
                                                           std::uint8_t density, LabelPreset preset,
                                                           std::string_view first, std::string_view last,
                                                           std::string_view phone, labelprinter::Clock& clock,
                                                           const JobControl& job = {});

// Addresses are read as the driver reads them, the same as the labelprinter
// tool: "usb:COM5" is serial port "COM5", "auto" the only serial port, "ble:X"
// and any other text X Bluetooth LE identifier X.
using TransportAddress = labelprinter::PrinterAddress;
using labelprinter::parse_address;

}  // namespace tovira
