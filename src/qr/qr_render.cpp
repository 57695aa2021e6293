/*
 * Turns a mailto payload into RGBA pixels with libqrencode, and works out the side of that picture
 * without encoding anything. Drawing passes through a scheme check, a starting level chosen from
 * the payload's size, a symbol plan from plan_qr_symbol, the encoder, and last the painting of the
 * modules row by row. The size query takes the same check, level and plan and then stops, so a
 * change to one of these steps must reach both paths or their sizes drift apart. Failures come
 * back as text from the drawing path and as an empty optional from the size query.
 */
#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qr/qr_image.hpp"
#include "qr/qr_segments.hpp"

namespace tovira {
namespace {

constexpr std::size_t kLevelMMaxBytes = 900;
constexpr std::uint32_t kQuietZoneModules = kQrQuietZoneModules;
constexpr std::uint32_t kPixelsPerModule = kQrPixelsPerModule;

constexpr labelprinter::Rgba kDark{0, 0, 0, 255};
constexpr labelprinter::Rgba kLightSolid{255, 255, 255, 255};
constexpr labelprinter::Rgba kLightTransparent{0, 0, 0, 0};

// Expects an errno value. encode also passes ERANGE itself when no plan fits, so that case and the
// library's own ERANGE read the same to the user.
std::string encoder_failure(int error) {
  const char* reason = error == ERANGE   ? "data too long"
                       : error == ENOMEM ? "out of memory"
                       : error == EINVAL ? "invalid input"
                                         : std::strerror(error);
  return std::string("Could not create QR code: ") + reason;
}

// The length test must come first: std::equal is given no end for the payload and would read past
// a shorter one. Only A to Z are folded, independent of locale, so "MAILTO:" passes, as does a
// bare "mailto:".
bool is_mailto(std::string_view payload) {
  constexpr std::string_view kScheme = "mailto:";
  if (payload.size() < kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), payload.begin(), [](char want, char got) {
    const char lower = got >= 'A' && got <= 'Z' ? static_cast<char>(got - 'A' + 'a') : got;
    return want == lower;
  });
}

QRencodeMode encoder_mode(QrSegmentMode mode) {
  switch (mode) {
    case QrSegmentMode::Numeric: return QR_MODE_NUM;
    case QrSegmentMode::Alphanumeric: return QR_MODE_AN;
    case QrSegmentMode::Byte: break;
  }
  return QR_MODE_8;
}

// These deleters hand the library's objects back to its own free functions, so each early return
// in encode releases what was already built.
struct InputDeleter {
  void operator()(QRinput* input) const { QRinput_free(input); }
};
struct CodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// The symbol as the encoder's module grid: width x width bytes, bit 0 dark.
QRecLevel encoder_level(QrEcLevel level) {
  switch (level) {
    case QrEcLevel::L: return QR_ECLEVEL_L;
    case QrEcLevel::M: return QR_ECLEVEL_M;
    case QrEcLevel::Q: return QR_ECLEVEL_Q;
    case QrEcLevel::H: break;
  }
  return QR_ECLEVEL_H;
}

std::expected<std::unique_ptr<QRcode, CodeDeleter>, std::string> encode(std::string_view payload,
                                                                        QrEcLevel base_level) {
  const std::optional<QrSymbolPlan> symbol = plan_qr_symbol(payload, base_level);
  if (!symbol) return std::unexpected(encoder_failure(ERANGE));
  const QrSegmentPlan* plan = &symbol->plan;

  // With the version fixed the encoder keeps it (it only ever grows a
  // version that is too small) and picks the mask with the lowest penalty.
  std::unique_ptr<QRinput, InputDeleter> input(
      QRinput_new2(plan->version, encoder_level(symbol->level)));
  if (!input) return std::unexpected(encoder_failure(errno));
  const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
  for (const QrSegment& segment : plan->segments) {
    // Segments go in payload order because a reader joins them in the order they are stored. The
    // cast to int cannot overflow: a plan holds at most 2956 data codewords.
    if (QRinput_append(input.get(), encoder_mode(segment.mode), static_cast<int>(segment.length),
                       bytes + segment.begin) != 0) {
      return std::unexpected(encoder_failure(errno));
    }
  }
  std::unique_ptr<QRcode, CodeDeleter> code(QRcode_encodeInput(input.get()));
  if (!code) return std::unexpected(encoder_failure(errno));
  return code;
}

// The limit is inclusive: 900 bytes start at M, 901 at L. This is only the floor, which the plan
// may raise.
QrEcLevel base_level(std::string_view payload) {
  return payload.size() <= kLevelMMaxBytes ? QrEcLevel::M : QrEcLevel::L;
}

}  // namespace

std::optional<std::uint32_t> qr_image_side(std::string_view payload) {
  if (!is_mailto(payload)) return std::nullopt;
  const std::optional<QrSymbolPlan> symbol = plan_qr_symbol(payload, base_level(payload));
  if (!symbol) return std::nullopt;
  // A symbol is 17 + 4 * version modules wide. Version 5 gives 37, the quiet zone makes it 45, and
  // 8 pixels each make 360.
  const auto modules = static_cast<std::uint32_t>(17 + 4 * symbol->plan.version);
  return (modules + 2 * kQuietZoneModules) * kPixelsPerModule;
}

std::expected<QrImage, std::string> render_qr(std::string_view payload, QrBackground background) {
  if (!is_mailto(payload)) return std::unexpected(std::string("QR payload must be a mailto link."));

  const QrEcLevel level = base_level(payload);
  auto code = encode(payload, level);
  if (!code) return std::unexpected(std::move(code.error()));

  const auto modules = static_cast<std::uint32_t>((*code)->width);
  const std::uint32_t side = (modules + 2 * kQuietZoneModules) * kPixelsPerModule;
  const labelprinter::Rgba light = background == QrBackground::Solid ? kLightSolid : kLightTransparent;

  QrImage image;
  image.width = side;
  image.height = side;
  image.link = std::string(payload);

  // Every pixel is written once: rows are appended to reserved (untouched)
  // storage, each module row drawn once into a prepared row and copied 8 times.
  const std::vector<labelprinter::Rgba> light_row(side, light);
  // Starts all light, and the loop repaints only the symbol's part, so the left and right margins
  // stay light. Light modules are painted too, which clears the dark ones left from the row
  // before.
  std::vector<labelprinter::Rgba> row = light_row;
  image.pixels.reserve(std::size_t{side} * side);
  const auto append = [&](const std::vector<labelprinter::Rgba>& pixels, std::uint32_t times) {
    for (std::uint32_t i = 0; i < times; ++i) image.pixels.insert(image.pixels.end(), pixels.begin(), pixels.end());
  };

  append(light_row, kQuietZoneModules * kPixelsPerModule);
  const unsigned char* grid = (*code)->data;
  for (std::uint32_t my = 0; my < modules; ++my) {
    const unsigned char* modules_in_row = grid + std::size_t{my} * modules;
    labelprinter::Rgba* symbol = row.data() + kQuietZoneModules * kPixelsPerModule;
    for (std::uint32_t mx = 0; mx < modules; ++mx) {
      // Only the lowest bit is the colour; the library keeps other facts about the module in the
      // higher bits. Module 2 fills pixels 48 to 55 of the row: 32 of margin plus 2 * 8.
      std::fill_n(symbol + mx * kPixelsPerModule, kPixelsPerModule, (modules_in_row[mx] & 1) ? kDark : light);
    }
    append(row, kPixelsPerModule);
  }
  append(light_row, kQuietZoneModules * kPixelsPerModule);
  return image;
}

}  // namespace tovira
