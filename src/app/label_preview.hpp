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

#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/label_plan.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"
#include "qr/texture.hpp"

namespace tovira {

// The label as the printer gets it: luma below the driver's black threshold
// is a black dot.
labelprinter::RgbaImage printed_look(const labelprinter::RgbaImage& label);

class LabelPreview {
 public:
  // Brings the preview up to date. `image` is the QR code rendered from
  // `payload` and `background` (null when there is none: the preview is
  // dropped). The payload and background identify the image, so the label
  // is composed and uploaded only when they, the preset, a name part or the
  // phone line ("" for none) differ from the last call.
  void update(std::string_view payload, QrBackground background, const QrImage* image, LabelPreset preset,
              std::string_view first, std::string_view last, std::string_view phone, TextureUploader& uploader);

  bool present() const { return key_.has_value(); }
  const Texture* texture() const { return texture_.get(); }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // The plan the preview shows (made when the request changed); null when
  // there is no preview.
  const LabelPlan* plan() const { return present() ? &plan_ : nullptr; }
  // Whether the code scans well enough on this label (check_qr_print).
  const QrPrintCheck& print_check() const { return plan_.qr_check; }
  // The dense-code warning shows under the preview; a code too dense to
  // print is explained next to the print button instead.
  bool too_dense() const { return present() && plan_.qr_check.density == QrDensity::Dense; }
  // Which characters of the name no installed font draws and what to
  // install; empty when the name is drawn whole.
  const std::string& missing_fonts() const { return plan_.missing_fonts; }
  // The warning when the name prints too small to read; empty otherwise.
  const std::string& small_name() const { return plan_.small_name; }
  // Why this label would not be printed: its code does not read back from
  // the printer's dots as the link; empty when it does.
  const std::string& unreadable() const { return unreadable_; }
  // Why the phone line asked for is not on this label; empty when it is, or
  // when none was asked for.
  const std::string& phone_note() const { return plan_.phone_note; }
  // How many times the label was composed (to check the cache).
  std::uint64_t compositions() const { return compositions_; }

 private:
  struct Key {
    std::string payload;
    QrBackground background;
    LabelPreset preset;
    std::string first;
    std::string last;
    std::string phone;
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<Key> key_;
  std::unique_ptr<Texture> texture_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  LabelPlan plan_;
  std::string unreadable_;
  std::uint64_t compositions_ = 0;
};

}  // namespace tovira
