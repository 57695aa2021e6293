/*
 * Copies an RGBA image into a new OpenGL texture and wraps its id in an object that deletes the
 * texture when destroyed. Both upload and destruction need the GL context to be current, so
 * textures have to go before the context does.
 */
#include "app/gl_texture.hpp"

#ifdef _WIN32
#include <windows.h>  // the declarations <GL/gl.h> needs there
#endif
#include <GL/gl.h>

// Windows' <GL/gl.h> stops at OpenGL 1.1.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace tovira {
namespace {

class GlTexture final : public Texture {
 public:
  explicit GlTexture(GLuint id) : id_(id) {}
  // A copy would delete the same id twice.
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  ~GlTexture() override { glDeleteTextures(1, &id_); }
  std::uintptr_t id() const override { return id_; }

 private:
  GLuint id_;
};

}  // namespace

std::unique_ptr<Texture> GlTextureUploader::upload(labelprinter::RgbaView image, std::string_view /*name*/) {
  if (image.width == 0 || image.height == 0) return nullptr;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // GL's default minifying filter expects mipmaps; as none are uploaded, the texture would be
  // incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Unpack settings belong to the context, so a row length left by other code would skew the
  // image; 0 means rows of image.width pixels.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // A view's rows are packed RGBA bytes, already the GL layout.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.bytes.data());
  // Puts back the caller's binding.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return std::make_unique<GlTexture>(id);
}

}  // namespace tovira
