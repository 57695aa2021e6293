// Reading a code back from the dots it will leave as, before it is printed or
// saved: a code that does not decode to its own link from its own dots must
// never reach a label or a file. Uses ZXing's QR reader; nothing of it shows
// here.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "labelprinter/raster.hpp"

namespace tovira {

enum class ReadbackError : std::uint8_t {
  NotFound,    // no QR code was found or decoded in the dots
  OtherText,   // a code was decoded, but its bytes are not the link
  ReaderFault  // the reader itself failed (out of memory, an internal error)
};

// What is being checked, for the sentence that refuses it.
enum class ReadbackSubject : std::uint8_t { Label, Sticker, QrCode };

// Decodes the one QR code in `dots` (0 black to 255 white, as printed_dots
// makes them: every pixel is a dot or not) and succeeds only when its bytes
// are exactly `link`. Never throws.
[[nodiscard]] std::expected<void, ReadbackError> read_back(const labelprinter::GrayImage& dots, std::string_view link);

// The dots the printer makes of a picture: its gray (alpha ignored, as the
// printer ignores it) against the printer's black/white threshold.
[[nodiscard]] labelprinter::GrayImage printer_dots(labelprinter::RgbaView picture);

// The same for a picture seen on white paper: transparent pixels are the
// paper, so a code on a transparent background reads as it will look.
[[nodiscard]] labelprinter::GrayImage dots_on_paper(labelprinter::RgbaView picture);

// One sentence for the status line or the command line, e.g. "This label's
// QR code did not read back as its link, so it was not printed; choose a
// larger label or shorten the notes."
enum class RefusedAction : std::uint8_t { Printed, Saved };
[[nodiscard]] std::string readback_refusal(ReadbackSubject subject, RefusedAction action);

}  // namespace tovira
