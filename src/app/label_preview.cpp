#include "app/label_preview.hpp"

#include "label/label_layout.hpp"
#include "labelprinter/encoding.hpp"

namespace tovira {

labelprinter::RgbaImage printed_look(const labelprinter::RgbaImage& label) {
  return labelprinter::to_rgba(labelprinter::printed_dots(labelprinter::to_gray(label)));
}

void LabelPreview::update(std::string_view payload, QrBackground background, const QrImage* image,
                          LabelPreset preset, std::string_view first, std::string_view last,
                          std::string_view phone, TextureUploader& uploader) {
  if (!image) {
    key_.reset();
    texture_.reset();
    return;
  }
  Key key{std::string(payload), background, preset, std::string(first), std::string(last), std::string(phone)};
  if (key_ == key) return;

  // One plan: the checks and warnings shown and the label drawn all come from it.
  plan_ = plan_label(preset, image->width, image->height, first, last, phone);
  const labelprinter::RgbaImage label = printed_look(draw_label(plan_, *image));
  ++compositions_;
  width_ = label.width;
  height_ = label.height;
  texture_ = uploader.upload(label, "label_preview");
  key_ = std::move(key);
}

}  // namespace tovira
