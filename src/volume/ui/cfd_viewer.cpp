/*
 * Connects a CFD package to the 3D window. The viewer holds the loaded package and its draw data
 * and hands that data to whichever renderer the window has at the time. It paints the legend in
 * the window's geometry pass. Loads come from the open dialog or, once per process, from the
 * environment variable on the first frame drawn.
 */
#include "volume/ui/cfd_viewer.h"

#include "ui/window_prompts.h"
#include "volume/cfd_render.h"
#include "volume/ui/cfd_legend.h"
#include "volume/ui/volume_text.h"
#include "volume/ui/vr_window.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace vel {

namespace {

// This flag is process-wide, so the environment variable is read by the first drawOver of any
// viewer and never again.
std::atomic<bool> environmentSeen{false};

} // namespace

bool CfdViewer::load(const std::filesystem::path& path, std::string& error) {
    turbulence_ = false;
    const bool ok = loadCfdPackage(path, package_, error);
    // Draw data is rebuilt even when loading fails, replacing the previous package's geometry.
    data_ = buildCfdDrawData(package_);
    // Clearing attached_ makes attach hand the new data to the current renderer, even when that
    // renderer already held the old data.
    attached_ = nullptr;
    attach();
    if (ok) setCfdCamera(window_.camera());
    window_.geometryChanged();
    return ok;
}

void CfdViewer::warn(const std::string& error) {
    window_.prompts().message(&window_, WindowPrompts::Icon::warning, QStringLiteral("VELDOR VR"),
                              formatText("cfdPackage", error.c_str()));
}

void CfdViewer::open() {
    const auto path =
        window_.prompts().openPath(&window_, FileFilter{fileFilterText("cfdPackages", "*.zip"), "zip", {}});
    if (!path) return;
    std::string error;
    if (!load(*path, error)) warn(error);
}

void CfdViewer::toggleColouring() {
    if (!package_.loaded || data_.turbulence.empty()) return;
    turbulence_ = !turbulence_;
    if (attached_) attached_->setCfdTurbulence(turbulence_);
    window_.geometryChanged();
}

void CfdViewer::attach() {
    VrRenderer* renderer = window_.renderer();
    if (!renderer || renderer == attached_) return;
    renderer->setCfd(package_.loaded ? &data_ : nullptr);
    renderer->setCfdTurbulence(turbulence_);
    attached_ = renderer;
}

void CfdViewer::drawOver(QPainter& p, QSize area) {
    // exchange returns the old value, so only the first caller finds false and reads the
    // environment.
    if (!environmentSeen.exchange(true)) {
        const char* path = std::getenv(kVizEnv);
        std::string error;
        // A message box runs its own loop: opened from inside this paint it would hold the frame
        // half drawn until closed, so it opens once the paint is over.
        if (path && *path && !load(path, error))
            QMetaObject::invokeMethod(
                &window_, [this, error] { warn(error); }, Qt::QueuedConnection);
    }
    // A renderer made since the last attach does not hold the data yet.
    if (package_.loaded && window_.renderer() != attached_) {
        attach();
        window_.geometryChanged();
    }
    // The legend belongs to the overlays ("Аннотации").
    if (window_.overlays()) drawCfdLegend(p, package_, turbulence_, QRect(QPoint(0, 0), area));
}

void attachCfdViewer(VrWindow& window) {
    // The three callbacks share ownership of the viewer, which stays alive while the window holds
    // any of them.
    auto viewer = std::make_shared<CfdViewer>(window);
    window.cfdCommand = [viewer](VrWindow&) { viewer->open(); };
    window.cfdColouring = [viewer](VrWindow&) { viewer->toggleColouring(); };
    window.geometryPass = [viewer](QPainter& p, const RenderConstants&, QSize area) {
        viewer->drawOver(p, area);
    };
}

} // namespace vel
