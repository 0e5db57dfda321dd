#pragma once
// The OpenGL pass of a CFD package: slice triangles and lines drawn over the ray caster's frame in
// the same framebuffer, with source-alpha blending and no depth test. Every call needs the owning
// context current.

#include "ui/gl_objects.h"
#include "volume/cfd_draw.h"
#include "volume/cfd_render.h"

#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <string>

namespace vel {

class CfdGl {
  public:
    CfdGl() = default;
    CfdGl(const CfdGl&) = delete;
    CfdGl& operator=(const CfdGl&) = delete;

    bool init();
    const std::string& error() const { return error_; }

    // Replaces the buffers with a package's geometry.
    void upload(const CfdDrawData& data);
    bool empty() const { return triangleIndices_ == 0 && lineVertices_ == 0; }

    // Into the bound framebuffer's (0, 0, width, height): triangles (turbulence colours when asked
    // and present), then lines.
    void draw(const CfdView& view, bool turbulence, int width, int height);

  private:
    enum Buffer { kSpeed, kTurbulence, kLines, kIndices, kBuffers };
    enum Array { kSpeedArray, kTurbulenceArray, kLinesArray, kArrays };
    void release();

    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    GlProgram program_;
    std::array<GlBuffer, kBuffers> buffers_;
    std::array<GlVertexArray, kArrays> arrays_;
    GLsizei triangleIndices_ = 0, lineVertices_ = 0;
    bool hasTurbulence_ = false;
    std::string error_;
};

} // namespace vel
