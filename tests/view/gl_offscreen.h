#pragma once
// An OpenGL 3.3 core context on an offscreen surface with a framebuffer to draw into, for tests
// that compare the GPU output with the CPU reference.

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <memory>

namespace testing_support {

class GlOffscreen {
  public:
    // False when no OpenGL 3.3 core context can be had on this display.
    bool open(int width, int height) {
        QSurfaceFormat fmt;
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        surface_.setFormat(fmt);
        surface_.create();
        context_.setFormat(fmt);
        if (!context_.create() || !context_.makeCurrent(&surface_)) return false;
        if (context_.format().version() < qMakePair(3, 3)) return false;
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(width, height);
        return fbo_->bind();
    }
    QImage read() const { return fbo_->toImage(true).convertToFormat(QImage::Format_RGB32); }
    ~GlOffscreen() {
        fbo_.reset();
        context_.doneCurrent();
    }

  private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
};

} // namespace testing_support
