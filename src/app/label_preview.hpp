// The print panel's label preview: the composed label for the chosen preset,
// reduced to black and white at the printer's threshold, so the user sees
// what would come out before spending label stock. Recomposed only when the
// QR image, the preset or the name parts change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/font.hpp"
#include "export/label.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"
#include "qr/texture.hpp"

namespace tovira {

// Below this many printed dots per QR module, phone cameras start to miss.
inline constexpr double kMinDotsPerModule = 3.0;
inline constexpr std::string_view kDenseQrWarning =
    "This QR code is very dense for this label; a larger label or shorter notes will scan more reliably.";

// Printed dots per QR module on the label: the code's side on the label
// divided by its modules plus the 8 modules of quiet zone. The rendered image
// has 8 pixels per module, so that is (qr_side_on_label * 8) / image width.
double dots_per_module(std::uint32_t qr_side_on_label, std::uint32_t image_width);

// The label as the printer gets it: luma below 128 is a black dot.
labelprinter::RgbaImage printed_look(const labelprinter::RgbaImage& label);

class LabelPreview {
 public:
  // Brings the preview up to date. `image` is the QR code rendered from
  // `payload` and `background` (null when there is none: the preview is
  // dropped). The payload and background identify the image, so the label
  // is composed and uploaded only when they, the preset or a name part differ
  // from the last call.
  void update(std::string_view payload, QrBackground background, const QrImage* image, LabelPreset preset,
              std::string_view first, std::string_view last, TextureUploader& uploader);

  bool present() const { return key_.has_value(); }
  const Texture* texture() const { return texture_.get(); }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  double dots_per_module() const { return dots_per_module_; }
  bool too_dense() const { return present() && dots_per_module_ < kMinDotsPerModule; }
  // How many times the label was composed (to check the cache).
  std::uint64_t compositions() const { return compositions_; }

 private:
  struct Key {
    std::string payload;
    QrBackground background;
    LabelPreset preset;
    std::string first;
    std::string last;
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<Key> key_;
  std::optional<Font> font_;
  std::unique_ptr<Texture> texture_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  double dots_per_module_ = 0.0;
  std::uint64_t compositions_ = 0;
};

}  // namespace tovira
