/*
 * Wraps an offscreen OpenGL context and its surface, with one reusable framebuffer. open sets up
 * both, bindTarget makes or reuses the framebuffer before drawing, and readRows copies a band of
 * it into a QImage and then releases it. The framebuffer is deleted with its context current, so
 * the destructor makes the context current first; abandonTarget drops the framebuffer when that is
 * no longer possible.
 */
#include "ui/gl_offscreen.h"

#include "ui/gl_program.h"

#include <QOpenGLFunctions>

#include <cstring>

namespace vel {

GlOffscreen::~GlOffscreen() {
    // Freeing the framebuffer needs its context current.
    if (!target_ || !makeCurrent()) return;
    target_.reset();
    doneCurrent();
}

bool GlOffscreen::open() {
    surface_.setFormat(coreGlFormat());
    surface_.create();
    context_.setFormat(coreGlFormat());
    return context_.create() && context_.makeCurrent(&surface_);
}

bool GlOffscreen::makeCurrent() { return context_.isValid() && context_.makeCurrent(&surface_); }

void GlOffscreen::doneCurrent() { context_.doneCurrent(); }

bool GlOffscreen::bindTarget(QSize size) {
    // The framebuffer is rebuilt only when the size changes; frames of the same size reuse it.
    if (!target_ || target_->size() != size) target_ = std::make_unique<QOpenGLFramebufferObject>(size);
    return target_->isValid() && target_->bind();
}

void GlOffscreen::readRows(QImage& frame, int firstRow, int endRow) {
    const int rows = endRow - firstRow;
    if (band_.width() != frame.width() || band_.height() != rows)
        band_ = QImage(frame.width(), rows, QImage::Format_RGB32);
    // QImage::Format_RGB32 is B, G, R, A in memory; GL rows run bottom-up.
    context_.functions()->glReadPixels(0, frame.height() - endRow, frame.width(), rows, GL_BGRA,
                                       GL_UNSIGNED_BYTE, band_.bits());
    // Band row rows-1-r becomes frame row firstRow+r, which flips the bottom-up read into top-down
    // order.
    for (int r = 0; r < rows; ++r)
        std::memcpy(frame.scanLine(firstRow + r), band_.constScanLine(rows - 1 - r),
                    size_t(frame.width()) * 4);
    releaseTarget();
}

void GlOffscreen::releaseTarget() { target_->release(); }

void GlOffscreen::abandonTarget() { static_cast<void>(target_.release()); }

} // namespace vel
