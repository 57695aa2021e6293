/*
 * Draws the label, checks that its QR code still reads back, then opens the transport the address
 * names and hands the label to print_with_transport. Everything that needs no printer comes first,
 * so a refused label opens no connection. A stop is looked for between steps and also reaches the
 * opening through the job's StopClock.
 */
#include "print/print_job.hpp"

#include <string>

#include "label/label_plan.hpp"
#include "labelprinter/address.hpp"
#include "print/print_with_transport.hpp"
#include "readback/read_back.hpp"

namespace tovira {

labelprinter::LabelSize label_size_for(LabelPreset preset) { return label_size(preset).driver; }

labelprinter::PrintOptions print_options_for(LabelPreset preset, std::uint8_t density, std::uint16_t copies) {
  return {.label_size = label_size_for(preset), .copies = copies, .density = density, .label_type = 1};
}

std::expected<void, std::string> check_label_size(const labelprinter::GrayImage& gray, LabelPreset preset) {
  const auto [width, height] = label_pixels(preset);
  if (gray.width == width && gray.height == height) return {};
  return std::unexpected("Label layout is " + std::to_string(gray.width) + "\u00D7" + std::to_string(gray.height) +
                         " px but preset expects " + std::to_string(width) + "\u00D7" + std::to_string(height) +
                         " px");
}

// Runs on real time and passes no job control, so a caller of this form has no handle to stop the
// job.
std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last,
                                             std::string_view phone) {
  return print_label(address, qr, density, preset, first, last, phone, labelprinter::steady_clock());
}

std::expected<void, std::string> print_label(std::string_view address, const QrImage& qr, std::uint8_t density,
                                             LabelPreset preset, std::string_view first, std::string_view last,
                                             std::string_view phone, labelprinter::Clock& clock,
                                             const JobControl& job) {
  // The job's own plan: its fonts are the worker's, not shared with the window.
  const labelprinter::RgbaImage label = draw_label(plan_label(preset, qr.width, qr.height, first, last, phone), qr);
  // Drawing takes no stop token, so a stop made meanwhile is noticed here.
  if (job.stop.stop_requested()) return std::unexpected(std::string(kPrintCancelledMessage));
  // The dots exactly as the printer will get them, before any printer is asked.
  if (!read_back(printer_dots(label), qr.link))
    return std::unexpected(readback_refusal(ReadbackSubject::Label, RefusedAction::Printed));

  const TransportAddress target = parse_address(address);
  StopClock job_clock(clock, job.stop);  // the transport keeps it: it outlives the transport
  auto outcome = labelprinter::with_transport(target, job_clock, [&](auto transport) {
    return print_with_transport(std::move(transport), label, preset, density, job_clock, job);
  });
  // An error at this level means the transport did not open; the job's own result sits inside the
  // value.
  if (!outcome) {
    // A stop makes the opening run out of time, so without this test a cancelled job would read as
    // a connection failure.
    if (job.stop.stop_requested()) return std::unexpected(std::string(kPrintCancelledMessage));
    const bool serial = target.kind == TransportAddress::Kind::Serial;
    return std::unexpected((serial ? "Could not open USB port: " : "Could not connect over BLE: ") +
                           outcome.error().display());
  }
  // Passed on without another look at the token: a stop that comes after the last label printed
  // still reports success.
  return *outcome;
}

}  // namespace tovira
