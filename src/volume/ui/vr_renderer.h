#pragma once
// One frame of the volume at a time, into a QImage: by the GLSL ray caster in an offscreen OpenGL
// 3.3 context with one read-back per frame, or by the CPU twin where OpenGL is missing or its
// context was lost. The scene (volume, transfer table, slice) belongs to the caller and must
// outlive the renderer; the caller says when a part of it changed.

#include "ui/gl_offscreen.h"
#include "volume/cfd_draw.h"
#include "volume/ui/cfd_gl.h"
#include "volume/ui/vr_gl.h"

#include <QImage>

#include <memory>
#include <string>

namespace vel {

class VrRenderer {
  public:
    // Tries OpenGL when `tryGl`; glError() says why it is not used.
    VrRenderer(const VrScene& scene, bool tryGl);
    ~VrRenderer();
    VrRenderer(const VrRenderer&) = delete;
    VrRenderer& operator=(const VrRenderer&) = delete;

    bool usesGl() const { return gl_ != nullptr; }
    // The surface the offscreen context draws on; without it the context is lost (the tests take
    // it away).
    QOffscreenSurface& surface() { return offscreen_.surface(); }
    const std::string& glError() const { return glError_; }

    void volumeChanged();
    void regionChanged();
    void transferChanged();
    void sliceChanged();
    // A CFD package drawn over every frame (null: none); the data must stay alive while set.
    void setCfd(const CfdDrawData* data);
    void setCfdTurbulence(bool on) { cfdTurbulence_ = on; }

    // The frame (Format_RGB32, width x height). A failing OpenGL context hands over to the CPU for
    // good, with a log line.
    QImage render(const RenderConstants& k, int width, int height);
    // Rows firstRow...endRow - 1 of `frame` (Format_RGB32, the frame's full size), the rest kept:
    // a full frame can be made in bands between input events.
    void renderRows(const RenderConstants& k, QImage& frame, int firstRow, int endRow);

  private:
    bool makeCurrent();
    void dropGl(const char* why);
    bool renderGl(const RenderConstants& k, QImage& out, int firstRow, int endRow);

    VrScene scene_;
    GlOffscreen offscreen_;
    std::unique_ptr<VrGl> gl_;
    std::unique_ptr<CfdGl> cfdGl_;
    const CfdDrawData* cfd_ = nullptr;
    bool cfdTurbulence_ = false;
    std::string glError_;
};

// Whether the GLSL ray caster can run here; `error` says why not.
bool probeVrGl(std::string& error);

} // namespace vel
