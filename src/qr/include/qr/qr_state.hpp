// The QR preview's state: the generated payload, the background choice and
// the preview texture, owned by the window and used on its UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qr/qr_image.hpp"
#include "qr/texture.hpp"

namespace tovira {

// Invariant after every operation: `texture` and `error` are never both
// present, and neither is present without `payload`.
struct QrState {
  std::unique_ptr<Texture> texture;   // the preview, present only after a successful render
  std::optional<std::string> payload;  // the last generated URI, until clear()
  std::optional<std::string> error;    // the message of the last failed render
  QrBackground background = QrBackground::Solid;  // survives clear()

  // Stores a copy of the payload (replacing any earlier one), then refresh_texture.
  void generate(std::string_view new_payload, TextureUploader& uploader);

  // Drops the error and the old texture (freeing it first), then renders
  // `payload` with `background`: on success uploads "qr_code", on failure
  // stores the error text. Without a payload nothing else happens.
  void refresh_texture(TextureUploader& uploader);

  // Forgets payload, texture and error; keeps the background choice.
  void clear();

  // The image of the current payload and background, kept from the last
  // refresh_texture so callers drawing every frame do not render again;
  // nullptr when there is no payload, it does not render, or `payload` or
  // `background` were changed without a refresh.
  const QrImage* image() const;

  // A copy of image(); when the kept image is stale (fields changed without
  // a refresh) the payload is rendered afresh. Nothing without a payload or
  // when it does not render.
  std::optional<QrImage> color_image() const;

  // A payload is present and it renders. Answered from the last refresh
  // while payload and background are unchanged, so it is cheap every frame.
  bool ready() const;

 private:
  // The outcome of the last render, failed ones included, so that asking
  // every frame never renders again.
  struct Rendered {
    std::string payload;
    QrBackground background;
    std::optional<QrImage> image;  // none when the render failed
  };
  bool rendered_is_current() const;
  std::optional<Rendered> rendered_;
};

}  // namespace tovira
