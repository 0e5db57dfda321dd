/*
 * Chooses between the OpenGL ray caster and the CPU renderer and keeps the chosen one fed. The
 * constructor tries to open an offscreen context and compile the programs. Each *Changed call
 * re-uploads one part of the scene, making the context current and releasing it around the upload.
 * renderRows draws a band either on the GPU, reading the rows back into the image, or on the CPU.
 * Once the GPU path fails, dropGl lets go of the GL objects and every later frame goes to the CPU.
 * CFD lines get their own GL pass, or on the CPU path are drawn over the finished frame.
 */
#include "volume/ui/vr_renderer.h"

#include "load/log.h"

namespace vel {

// glError_ keeps the first reason OpenGL is not used; usesGl() is true only when gl_ survives to
// the end.
VrRenderer::VrRenderer(const VrScene& scene, bool tryGl) : scene_(scene) {
    if (!tryGl) {
        glError_ = "OpenGL not requested";
        return;
    }
    if (!offscreen_.open()) {
        glError_ = "no OpenGL context";
        return;
    }
    // The context is released at the end whether init succeeded or not; a failed VrGl is destroyed
    // while its context is still current.
    gl_ = std::make_unique<VrGl>();
    if (!gl_->init()) {
        glError_ = gl_->error();
        gl_.reset();
    }
    offscreen_.doneCurrent();
}

VrRenderer::~VrRenderer() {
    // GL objects are freed only when their context can still be made current, and CFD objects go
    // before the volume's.
    if (gl_ && offscreen_.makeCurrent()) {
        cfdGl_.reset();
        gl_.reset();
        offscreen_.doneCurrent();
    }
}

bool VrRenderer::makeCurrent() { return gl_ && offscreen_.makeCurrent(); }

void VrRenderer::dropGl(const char* why) {
    logf("renderVrFrame: OpenGL недоступен (%s), рендеринг на CPU", why);
    glError_ = why;
    offscreen_.abandonTarget(); // its context is gone: nothing left to free it with
    // release() gives up ownership without running destructors, which would otherwise call into a
    // dead context. With gl_ null, usesGl() is false and every later call takes the CPU path.
    cfdGl_.release();
    gl_.release();
}

void VrRenderer::volumeChanged() {
    if (!makeCurrent()) return;
    const bool ok = gl_->uploadVolume(scene_.volume);
    // The table and slice are uploaded even when the volume failed; the drop comes only after the
    // context is released.
    gl_->uploadTransfer(scene_.transfer);
    gl_->uploadSlice(scene_.slice);
    offscreen_.doneCurrent();
    if (!ok) dropGl("текстуры объёма не созданы");
}

void VrRenderer::regionChanged() {
    if (!makeCurrent()) return;
    gl_->uploadRegion(scene_.volume);
    offscreen_.doneCurrent();
}

void VrRenderer::transferChanged() {
    if (!makeCurrent()) return;
    gl_->uploadTransfer(scene_.transfer);
    offscreen_.doneCurrent();
}

void VrRenderer::sliceChanged() {
    if (!makeCurrent()) return;
    gl_->uploadSlice(scene_.slice);
    offscreen_.doneCurrent();
}

void VrRenderer::setCfd(const CfdDrawData* data) {
    // cfd_ is stored before makeCurrent, so the CPU path draws the package even without a context.
    // CfdGl is created on the first call that has a context; if its init fails, CFD falls back to
    // the CPU, and a null package uploads an empty one.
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
    offscreen_.doneCurrent();
}

bool VrRenderer::renderGl(const RenderConstants& k, QImage& out, int firstRow, int endRow) {
    if (!makeCurrent()) return false;
    const bool bound = offscreen_.bindTarget(out.size());
    if (bound) {
        if (!gl_->draw(k, out.width(), out.height(), firstRow, endRow)) {
            offscreen_.releaseTarget();
            offscreen_.doneCurrent();
            return false;
        }
        // The CFD pass draws into the same bound target, so one read-back carries both volume and
        // lines.
        if (cfd_ && cfdGl_) cfdGl_->draw(cfdView(k), cfdTurbulence_, out.width(), out.height());
        offscreen_.readRows(out, firstRow, endRow);
    }
    offscreen_.doneCurrent();
    // False when the target could not be bound or the offscreen state turned invalid during the
    // read.
    return bound && offscreen_.isValid();
}

void VrRenderer::renderRows(const RenderConstants& k, QImage& frame, int firstRow, int endRow) {
    // Clamps the band into the frame, with endRow never below firstRow: for a 600-row frame, (-5,
    // 900) becomes (0, 600).
    firstRow = std::clamp(firstRow, 0, frame.height());
    endRow = std::clamp(endRow, firstRow, frame.height());
    if (endRow == firstRow) return;
    // A failed GPU band drops OpenGL, and with gl_ now null the same band is redrawn by the CPU
    // just below.
    if (gl_ && !renderGl(k, frame, firstRow, endRow)) dropGl("контекст потерян");
    // Computed after a possible drop, so a band that fell back to the CPU also gets the CPU's CFD
    // lines.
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
    // At least 1 x 1, so a zero or negative size still yields a drawable image.
    QImage out(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    renderRows(k, out, 0, out.height());
    return out;
}

bool probeVrGl(std::string& error) {
    // A renderer over an empty default scene with OpenGL requested; its state says whether the ray
    // caster started.
    const VrVolume vol;
    const VrTransfer transfer;
    const VrSlice slice;
    VrRenderer r({vol, transfer, slice}, true);
    error = r.glError();
    return r.usesGl();
}

} // namespace vel
