// The seam between the QR state and the GUI toolkit's textures, so the
// state is tested without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "qr/qr_image.hpp"

namespace tovira {

// An uploaded texture; destroying the object frees it in the toolkit.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual std::uintptr_t id() const = 0;  // what the toolkit draws with (ImTextureID)
};

class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  // Uploads RGBA pixels with linear filtering and clamped edges, no mipmaps.
  // An empty image gives no texture.
  virtual std::unique_ptr<Texture> upload(labelprinter::RgbaView image, std::string_view name) = 0;
};

}  // namespace tovira
