#include "app/label_preview.hpp"

#include "label/label_layout.hpp"
#include "labelprinter/encoding.hpp"
#include "readback/read_back.hpp"

namespace tovira {

labelprinter::RgbaImage printed_look(const labelprinter::RgbaImage& label) {
  return labelprinter::to_rgba(printer_dots(label));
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
  const labelprinter::GrayImage dots = printer_dots(draw_label(plan_, *image));
  // The print job reads the same dots back before it prints; saying so here
  // keeps the button from offering a print that would be refused.
  unreadable_ = read_back(dots, payload) ? std::string()
                                          : readback_refusal(ReadbackSubject::Label, RefusedAction::Printed);
  const labelprinter::RgbaImage label = labelprinter::to_rgba(dots);
  ++compositions_;
  width_ = label.width;
  height_ = label.height;
  texture_ = uploader.upload(label, "label_preview");
  key_ = std::move(key);
}

}  // namespace tovira
