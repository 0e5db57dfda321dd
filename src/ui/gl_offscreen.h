#pragma once
// An OpenGL 3.3 core context on an offscreen surface, with one framebuffer to draw into and rows
// read back into a QImage. The 2D viewport and the volume renderer both draw this way: the shader
// pass runs here, the frame is read back once, and overlays, grabs, snapshots and print use the
// image with the raster engine.

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <memory>

namespace vel {

class GlOffscreen {
  public:
    GlOffscreen() = default;
    GlOffscreen(const GlOffscreen&) = delete;
    GlOffscreen& operator=(const GlOffscreen&) = delete;
    // Frees the framebuffer when the context can still be made current.
    ~GlOffscreen();

    // Creates the surface and the context and makes it current; false when either fails.
    bool open();
    bool makeCurrent();
    void doneCurrent();
    // Without its surface the context is lost (the tests take it away).
    QOffscreenSurface& surface() { return surface_; }
    bool isValid() const { return context_.isValid(); }

    // Binds a framebuffer of `size`, made anew when the size changed; with the context current.
    bool bindTarget(QSize size);
    // Rows firstRow...endRow - 1 (top-down) of the bound framebuffer into the same rows of `frame`
    // (Format_RGB32, the framebuffer's size), then releases the framebuffer.
    void readRows(QImage& frame, int firstRow, int endRow);
    // Releases the framebuffer without reading it (a draw failed).
    void releaseTarget();
    // Forgets the framebuffer without freeing it: its context is gone, nothing is left to free it.
    void abandonTarget();

  private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    QImage band_; // rows read back, bottom-up
};

} // namespace vel
