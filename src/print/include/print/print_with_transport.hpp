// The part of a print job that follows the opening of the transport, written
// once for every transport type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <expected>
#include <stop_token>
#include <string>
#include <utility>

#include "label/label.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/print_task.hpp"
#include "labelprinter/protocol.hpp"
#include "labelprinter/raster.hpp"
#include "labelprinter/transport.hpp"
#include "print/print_job.hpp"
#include "print/stop_clock.hpp"

namespace tovira {

inline constexpr std::string_view kNoProfileMessage = "Handshake did not return a printer profile";
inline constexpr std::string_view kPrintCancelledMessage = "Print cancelled.";
inline constexpr std::string_view kNoPrintablePixelsMessage =
    "Label image has no printable pixels; generate a QR code and try again.";

// The job's label size for a preset.
labelprinter::LabelSize label_size_for(LabelPreset preset);

// `copies` copies, label type 1, the given density and the preset's label size.
labelprinter::PrintOptions print_options_for(LabelPreset preset, std::uint8_t density, std::uint16_t copies = 1);

// "Label layout is 566×354 px but preset expects 567×354 px" when `gray` is
// not the preset's size.
std::expected<void, std::string> check_label_size(const labelprinter::GrayImage& gray, LabelPreset preset);

// Takes ownership of an open transport: checks the label's size (before any
// request), connects (handshake, heartbeat), refuses a label without a dot
// darker than 128 (after the handshake, before any job step), encodes at 128
// and runs the print sequence. The transport is closed (dropped) before this
// returns, whatever the outcome. Failures are the status-line message; a
// failure once the printer has counted labels says how many: "Print failed:
// stopped after 1 of 3 labels: ...".
//
// Stopping: `clock` is the job's StopClock on `job.stop` (the transport was
// opened on it), so a stop during the handshake runs its waits out. Before
// the print sequence the clock is told to keep time, and the sequence stops
// through `job.stop`: it closes the printer's job with print end, and only
// when the printer acknowledged that (or no page was under way) is the
// result "Print cancelled.".
template <labelprinter::RequestTransport T>
std::expected<void, std::string> print_with_transport(T transport, const labelprinter::RgbaImage& label,
                                                      LabelPreset preset, std::uint8_t density, StopClock& clock,
                                                      const JobControl& job = {}) {
  const std::stop_token& stop = job.stop;
  const auto cancelled = [] { return std::unexpected(std::string(kPrintCancelledMessage)); };
  // The printer owns the transport from here on; leaving this function in
  // any way drops it.
  labelprinter::Printer<T> printer(std::move(transport));

  const labelprinter::GrayImage gray = labelprinter::to_gray(label);
  if (auto sized = check_label_size(gray, preset); !sized) return sized;

  if (stop.stop_requested()) return cancelled();
  if (auto connected = printer.connect(stop); !connected) {
    if (stop.stop_requested()) return cancelled();
    return std::unexpected("Handshake failed: " + connected.error().display());
  }
  if (!printer.profile()) return std::unexpected(std::string(kNoProfileMessage));
  const labelprinter::PrintOptions options = print_options_for(preset, density, job.copies);

  const bool printable = std::ranges::any_of(gray.pixels, [](std::uint8_t v) { return v < labelprinter::kBlackThreshold; });
  if (!printable) return std::unexpected(std::string(kNoPrintablePixelsMessage));

  const auto encoded = labelprinter::encode_gray(gray, labelprinter::kBlackThreshold);
  if (!encoded) return std::unexpected("Print failed: " + encoded.error().display());
  // Keep time first, then look: a stop from here on reaches the sequence
  // through its token, never through a clock that has run out.
  clock.keep_time();
  if (stop.stop_requested()) return cancelled();
  std::optional<std::uint16_t> counted;  // the printer's last count of printed labels
  labelprinter::PrintControl control{.on_pages = [&](std::uint16_t printed, std::uint16_t copies) {
                                       counted = printed;
                                       if (job.on_pages) job.on_pages(printed, copies);
                                     },
                                     .stop = stop};
  auto printed = labelprinter::print_b1(printer.transport(), *printer.profile(), *encoded, options, clock, control);
  if (printed) return {};
  if (printed.error() == labelprinter::NiimbotError::protocol(std::string(labelprinter::kPrintCancelledText))) {
    return cancelled();
  }
  std::string message = "Print failed: ";
  if (counted) {
    message += "stopped after " + std::to_string(*counted) + " of " + std::to_string(options.copies) + " labels: ";
  }
  return std::unexpected(message + printed.error().display());
}

}  // namespace tovira
