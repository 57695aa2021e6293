// TextureUploader on OpenGL: the QR preview and the label preview become
// GL textures that ImGui draws by their id. Needs a current GL context.
#pragma once

#include "qr/texture.hpp"

namespace tovira {

class GlTextureUploader final : public TextureUploader {
 public:
  // Linear filtering, clamped edges, no mipmaps. `name` is only a label.
  std::unique_ptr<Texture> upload(labelprinter::RgbaView image, std::string_view name) override;
};

}  // namespace tovira
