#pragma once
// The OpenGL 3.3 side of the volume renderer: the ray-casting program and the grids as textures
// (density R8, region R8, bricks RGB8 as minimum, maximum and reach, normals RGBA8 signed, the
// transfer table 256 x 1 float, the slice RGBA8). Every call needs the owning context current.

#include "ui/gl_objects.h"
#include "volume/vr_render.h"

#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <map>
#include <string>

namespace vel {

class VrGl {
  public:
    VrGl() = default;
    VrGl(const VrGl&) = delete;
    VrGl& operator=(const VrGl&) = delete;

    // Compiles the composite program (the others follow when first drawn); false with error() set
    // when OpenGL 3.3 core is missing or a step fails.
    bool init();
    const std::string& error() const { return error_; }

    // Density, normals and bricks (and the region when it exists); false when a texture failed.
    bool uploadVolume(const VrVolume& vol);
    void uploadRegion(const VrVolume& vol);
    void uploadTransfer(const VrTransfer& transfer);
    void uploadSlice(const VrSlice& slice);

    // Rows firstRow...endRow - 1 (top-down) of a width x height frame into the bound framebuffer;
    // false when the program for these constants cannot be built.
    bool draw(const RenderConstants& k, int width, int height, int firstRow, int endRow);

  private:
    enum Unit { kDensity, kRegion, kBricks, kGradient, kTransfer, kSlice, kUnits };
    // One program per mode, region mode, slice on/off and gradient on/off, built when first needed.
    struct Program {
        GlProgram object;
        GLint targetSize = -1;
        GLint faceRange = -1;
        GLint doneRange = -1;
    };
    static int variantOf(const RenderConstants& k);
    const Program* program(int variant);
    GlTexture makeTexture(GLenum target, GLint filter);
    void replace3d(Unit unit, GLint internal, GLenum format, GLenum type, int sx, int sy, int sz,
                   const void* data, GLint filter);
    void release();

    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    std::map<int, Program> programs_;
    GlVertexArray vao_;
    GlBuffer ubo_;
    std::array<GlTexture, kUnits> textures_;
    float faceRange_[12] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}; // (least, greatest) density per face
    float volumeRange_[2] = {0, 1};                              // least and greatest density of the grid
    float flatRange_[2] = {-1, 2}; // below and above these the transfer table's colour is flat
    std::string error_;
};

} // namespace vel
