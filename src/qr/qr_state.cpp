/*
 * Renders the payload into a QR image, uploads it as a texture and remembers which payload and
 * background that outcome, image or failure, belongs to. Queries reuse the outcome while both
 * still match; otherwise image() gives null, while color_image() and ready() render again without
 * storing the result.
 */
#include "qr/qr_state.hpp"

namespace tovira {

void QrState::generate(std::string_view new_payload, TextureUploader& uploader) {
  payload = std::string(new_payload);
  refresh_texture(uploader);
}

void QrState::refresh_texture(TextureUploader& uploader) {
  error.reset();
  texture.reset();
  rendered_.reset();
  if (!payload) return;
  auto image = render_qr(*payload, background);
  if (!image) {
    error = std::move(image.error());
    // A failure is remembered too, so ready() can answer false without rendering the same input
    // again.
    rendered_ = Rendered{*payload, background, std::nullopt};
    return;
  }
  texture = uploader.upload(image->view(), "qr_code");
  rendered_ = Rendered{*payload, background, std::move(*image)};
}

void QrState::clear() {
  payload.reset();
  texture.reset();
  error.reset();
  rendered_.reset();
}

bool QrState::rendered_is_current() const {
  return payload && rendered_ && rendered_->payload == *payload && rendered_->background == background;
}

// The pointer leads into rendered_, so the next refresh or clear invalidates it.
const QrImage* QrState::image() const {
  return rendered_is_current() && rendered_->image ? &*rendered_->image : nullptr;
}

std::optional<QrImage> QrState::color_image() const {
  if (rendered_is_current()) return rendered_->image;
  if (!payload) return std::nullopt;
  auto fresh = render_qr(*payload, background);
  if (!fresh) return std::nullopt;
  return std::move(*fresh);
}

bool QrState::ready() const {
  if (rendered_is_current()) return rendered_->image.has_value();
  return payload && render_qr(*payload, background).has_value();
}

}  // namespace tovira
