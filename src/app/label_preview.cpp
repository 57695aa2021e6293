#include "app/label_preview.hpp"

#include "export/label_layout.hpp"

namespace tovira {

double dots_per_module(std::uint32_t qr_side_on_label, std::uint32_t image_width) {
  if (image_width == 0) return 0.0;
  return static_cast<double>(qr_side_on_label) * 8.0 / static_cast<double>(image_width);
}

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

  if (!font_) font_ = load_label_font();
  const LabelLayout layout = plan_m2_label(*font_, preset, image->width, image->height, first, last);
  dots_per_module_ = tovira::dots_per_module(layout.qr.width, image->width);

  const labelprinter::RgbaImage label = printed_look(compose_m2_label(*image, preset, first, last));
  ++compositions_;
  width_ = label.width;
  height_ = label.height;
  texture_ = uploader.upload(label, "label_preview");
  key_ = std::move(key);
}

}  // namespace tovira
