#include "volume/ui/vr_renderer.h"

#include "load/log.h"
#include "view/gl_program.h"

#include <QOpenGLFunctions>

#include <cstring>

namespace vel {
VrRenderer::VrRenderer(const VrScene& scene, bool tryGl) : scene_(scene) {
    if (!tryGl) {
        glError_ = "OpenGL not requested";
        return;
    }
    surface_.setFormat(coreGlFormat());
    surface_.create();
    context_.setFormat(coreGlFormat());
    if (!context_.create() || !context_.makeCurrent(&surface_)) {
        glError_ = "no OpenGL context";
        return;
    }
    gl_ = std::make_unique<VrGl>();
    if (!gl_->init()) {
        glError_ = gl_->error();
        gl_.reset();
    }
    context_.doneCurrent();
}

VrRenderer::~VrRenderer() {
    if (gl_ && context_.makeCurrent(&surface_)) {
        target_.reset();
        cfdGl_.reset();
        gl_.reset();
        context_.doneCurrent();
    }
}

bool VrRenderer::makeCurrent() { return gl_ && context_.isValid() && context_.makeCurrent(&surface_); }

void VrRenderer::dropGl(const char* why) {
    logf("renderVrFrame: OpenGL недоступен (%s), рендеринг на CPU", why);
    glError_ = why;
    target_.release(); // its context is gone: nothing left to free it with
    cfdGl_.release();
    gl_.release();
}

void VrRenderer::volumeChanged() {
    if (!makeCurrent()) return;
    const bool ok = gl_->uploadVolume(scene_.volume);
    gl_->uploadTransfer(scene_.transfer.table);
    gl_->uploadSlice(scene_.slice);
    context_.doneCurrent();
    if (!ok) dropGl("текстуры объёма не созданы");
}

void VrRenderer::regionChanged() {
    if (!makeCurrent()) return;
    gl_->uploadRegion(scene_.volume);
    context_.doneCurrent();
}

void VrRenderer::transferChanged() {
    if (!makeCurrent()) return;
    gl_->uploadTransfer(scene_.transfer.table);
    context_.doneCurrent();
}

void VrRenderer::sliceChanged() {
    if (!makeCurrent()) return;
    gl_->uploadSlice(scene_.slice);
    context_.doneCurrent();
}

void VrRenderer::setCfd(const CfdDrawData* data) {
    cfd_ = data;
    if (!makeCurrent()) return;
    if (!cfdGl_) {
        cfdGl_ = std::make_unique<CfdGl>();
        if (!cfdGl_->init()) {
            logf("renderVrFrame: проход CFD без OpenGL (%s)", cfdGl_->error().c_str());
            cfdGl_.reset();
        }
    }
    if (cfdGl_) cfdGl_->upload(data ? *data : CfdDrawData{});
    context_.doneCurrent();
}

bool VrRenderer::renderGl(const RenderConstants& k, QImage& out, int firstRow, int endRow) {
    if (!makeCurrent()) return false;
    if (!target_ || target_->size() != out.size())
        target_ = std::make_unique<QOpenGLFramebufferObject>(out.size());
    const bool bound = target_->isValid() && target_->bind();
    if (bound) {
        const int rows = endRow - firstRow;
        if (!gl_->draw(k, out.width(), out.height(), firstRow, endRow)) {
            target_->release();
            context_.doneCurrent();
            return false;
        }
        if (cfd_ && cfdGl_) cfdGl_->draw(cfdView(k), cfdTurbulence_, out.width(), out.height());
        // QImage::Format_RGB32 is B, G, R, A in memory; GL rows run bottom-up.
        band_ = QImage(out.width(), rows, QImage::Format_RGB32);
        context_.functions()->glReadPixels(0, out.height() - endRow, out.width(), rows, GL_BGRA,
                                           GL_UNSIGNED_BYTE, band_.bits());
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.scanLine(firstRow + r), band_.constScanLine(rows - 1 - r),
                        size_t(out.width()) * 4);
        target_->release();
    }
    context_.doneCurrent();
    return bound && context_.isValid();
}

void VrRenderer::renderRows(const RenderConstants& k, QImage& frame, int firstRow, int endRow) {
    firstRow = std::clamp(firstRow, 0, frame.height());
    endRow = std::clamp(endRow, firstRow, frame.height());
    if (endRow == firstRow) return;
    if (gl_ && !renderGl(k, frame, firstRow, endRow)) dropGl("контекст потерян");
    const bool cpuCfd = cfd_ && (!gl_ || !cfdGl_);
    if (!gl_)
        renderVrCpu(scene_, k, frame.width(), frame.height(), reinterpret_cast<uint32_t*>(frame.bits()),
                    int(frame.bytesPerLine() / 4), firstRow, endRow);
    // The CPU's CFD lines cross every row: they go over the frame once its last band is done.
    if (cpuCfd && endRow == frame.height())
        drawCfdCpu(*cfd_, cfdTurbulence_, cfdView(k), frame.width(), frame.height(),
                   reinterpret_cast<uint32_t*>(frame.bits()), int(frame.bytesPerLine() / 4));
}

QImage VrRenderer::render(const RenderConstants& k, int width, int height) {
    QImage out(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    renderRows(k, out, 0, out.height());
    return out;
}

bool probeVrGl(std::string& error) {
    const VrVolume vol;
    const VrTransfer transfer;
    const VrSlice slice;
    VrRenderer r({vol, transfer, slice}, true);
    error = r.glError();
    return r.usesGl();
}

} // namespace vel
