#include "app/label_preview.hpp"

#include "export/label_layout.hpp"

namespace tovira {

labelprinter::RgbaImage printed_look(const labelprinter::RgbaImage& label) {
  const labelprinter::GrayImage gray = labelprinter::to_gray(label);
  labelprinter::RgbaImage out(gray.width, gray.height);
  for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
    const std::uint8_t v = gray.pixels[i] < 128 ? 0 : 255;
    out.pixels[i * 4 + 0] = v;
    out.pixels[i * 4 + 1] = v;
    out.pixels[i * 4 + 2] = v;
    out.pixels[i * 4 + 3] = 255;
  }
  return out;
}

void LabelPreview::update(std::string_view payload, QrBackground background, const QrImage* image,
                          LabelPreset preset, std::string_view first, std::string_view last,
                          TextureUploader& uploader) {
  if (!image) {
    key_.reset();
    texture_.reset();
    return;
  }
  Key key{std::string(payload), background, preset, std::string(first), std::string(last)};
  if (key_ == key) return;

  check_ = check_qr_print(preset, image->width, image->height, first, last);

  const labelprinter::RgbaImage label = printed_look(compose_m2_label(*image, preset, first, last));
  ++compositions_;
  width_ = label.width;
  height_ = label.height;
  texture_ = uploader.upload(label, "label_preview");
  key_ = std::move(key);
}

}  // namespace tovira
