#pragma once
// The OpenGL 3.3 side of the display pipeline: the shader program, the one-triangle geometry, the
// per-pane constant buffer and one texture per image. Every call needs the owning context current.

#include "ui/gl_objects.h"
#include "view/display_pipeline.h"

#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <string>

namespace vel {

// One uploaded image: the texture and whether the 16-bit integer sampler reads it.
struct ImageTexture {
    GLuint id = 0;
    bool integer = false;
};

class GlDisplay {
  public:
    GlDisplay() = default;
    GlDisplay(const GlDisplay&) = delete;
    GlDisplay& operator=(const GlDisplay&) = delete;
    // Going releases the GL objects: the context they belong to must be current then.

    // Compiles the shaders and creates the buffers; false with error() set when the context is not
    // OpenGL 3.3 core capable or a step fails.
    bool init();
    const std::string& error() const { return error_; }

    // One texture holding the image's stored values; id 0 when the image cannot be uploaded.
    ImageTexture uploadImage(const DicomImage& img);
    void releaseTexture(ImageTexture& tex);

    // Replaces the mask slice texture (rows x columns bytes, 255 inside); empty data drops it.
    void setMaskSlice(const uint8_t* data, uint32_t columns, uint32_t rows);

    // Changes whenever a texture is created or released or the mask slice replaced: what was drawn
    // with the same constants and texture names may look different afterwards.
    uint64_t generation() const { return generation_; }

    // Clears the whole target to opaque black.
    void clear(int targetWidth, int targetHeight);
    // Draws one pane; (x, y) is the pane's top-left corner in a target of targetHeight pixels.
    void drawPane(int x, int y, int width, int height, int targetHeight, const DisplayConstants& k,
                  const ImageTexture& tex);

  private:
    // One program per image kind, each with only its own branch of the shader.
    enum Kind { kGrey16, kGrey8, kColour, kMask, kKinds };

    GlProgram linkProgram(int kind);
    bool compile();
    void release();

    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    std::array<GlProgram, kKinds> programs_;
    GlVertexArray vao_;
    GlBuffer vbo_, ubo_;
    GlTexture mask_;
    std::string error_;
    uint64_t generation_ = 0;
};

} // namespace vel
