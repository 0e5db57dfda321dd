#include "view/viewport.h"

#include "ui/gl_offscreen.h"
#include "view/gl_display.h"
#include "view/mask_overlay.h"
#include "view/overlays.h"
#include "view/pane_geometry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <vector>

namespace vel {

namespace {

// Input forwarding shared by the OpenGL and the CPU widget.
template <class Base> class InputForwarding : public Base {
  public:
    InputForwarding(ViewportInput& input, QWidget* parent) : Base(parent), input_(input) {
        this->setObjectName("veldor_vp");
        this->setMouseTracking(true);
        this->setFocusPolicy(Qt::StrongFocus);
        this->setAcceptDrops(true);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        this->setFocus();
        input_.viewportPress(*e);
    }
    void mouseMoveEvent(QMouseEvent* e) override { input_.viewportMove(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { input_.viewportRelease(*e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { input_.viewportDoubleClick(*e); }
    void wheelEvent(QWheelEvent* e) override { input_.viewportWheel(*e); }
    void keyPressEvent(QKeyEvent* e) override { input_.viewportKey(*e); }
    void leaveEvent(QEvent*) override { input_.viewportLeave(); }
    void dragEnterEvent(QDragEnterEvent* e) override { input_.viewportDragEnter(*e); }
    void dropEvent(QDropEvent* e) override { input_.viewportDrop(*e); }
    // Tab reaches the key handling instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

    ViewportInput& input_;
};

// Draws the panes with the CPU reference into `frame` (width x height, black around the images).
void drawPanesCpu(QImage& frame, const Viewer& viewer) {
    frame.fill(Qt::black);
    for (int pane = 0; pane < layoutPaneCount(viewer.view.layout); ++pane) {
        PaneGeometry g = paneGeometry(viewer.view, viewer.series, frame.width(), frame.height(), pane);
        Rect r = g.rect;
        if (!g.image || r.left < 0 || r.top < 0 || r.right > frame.width() || r.bottom > frame.height() ||
            r.width() < 1 || r.height() < 1)
            continue;
        auto* dst = reinterpret_cast<uint32_t*>(frame.scanLine(r.top)) + r.left;
        int stride = int(frame.bytesPerLine() / 4);
        DisplayConstants k = makeConstants(*g.image, drawViewOf(viewer.view, g, pane), g.ops);
        std::vector<uint8_t> mask;
        if (binaryMaskSlice(viewer.series, g.series, g.frame, mask)) k.maskMode = 1;
        renderPaneCpu(dst, stride, r.width(), r.height(), k, *g.image, mask.empty() ? nullptr : mask.data());
    }
}

// The OpenGL viewport is a plain raster widget: the shader draws the panes into a framebuffer of
// its own offscreen context, the frame is read back once and the overlays are painted over it with
// the raster engine. Compared with a QOpenGLWidget this spares the software rasteriser a second
// full-window pass (compositing the widget's framebuffer into the window) and keeps the rest of the
// main window on the raster backing store; grabs go through paintEvent like any widget.
class GlViewport final : public InputForwarding<QWidget>, public Viewport {
  public:
    GlViewport(const Viewer& viewer, const ShellStyle& style, ViewportInput& input, QWidget* parent)
        : InputForwarding(input, parent), viewer_(viewer), style_(style) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (!offscreen_.open()) return;
        display_ = std::make_unique<GlDisplay>();
        if (!display_->init()) display_.reset();
        offscreen_.doneCurrent();
    }
    ~GlViewport() override {
        if (!display_ || !offscreen_.makeCurrent()) return;
        dropTextures();
        display_.reset();
        offscreen_.doneCurrent();
    }

    QWidget* widget() override { return this; }
    bool usesGl() const override { return true; }

    void syncResources(const SeriesList& list) override {
        if (!display_ || !offscreen_.makeCurrent()) return;
        sync(list);
        offscreen_.doneCurrent();
    }
    QImage grabImage() override { return grab().toImage(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        double dpr = devicePixelRatioF();
        QSize size(std::max(1, int(width() * dpr)), std::max(1, int(height() * dpr)));
        if (frame_.size() != size) {
            frame_ = QImage(size, QImage::Format_RGB32);
            frameDrawn_ = false;
        }
        if (!display_ || !renderGl(dpr)) {
            frameDrawn_ = false;
            drawPanesCpu(frame_, viewer_);
        }
        frame_.setDevicePixelRatio(dpr);
        QPainter p(this);
        p.drawImage(0, 0, frame_);
        drawOverlays(p, viewer_, style_, width(), height(), logicalDpiX() / 96.0);
    }

  private:
    // Textures are made when an image is first drawn and kept while they fit the budget. Uploading
    // every image of a load at once held the first picture back by as long as the load itself and,
    // with software OpenGL, kept a second copy of every pixel in main memory.
    static constexpr size_t kTextureBudget = size_t(64) << 20;
    struct CachedTexture {
        ImageTexture texture;
        size_t bytes = 0;
        uint64_t lastDrawn = 0; // drawCount_ when last drawn
    };
    using TextureMap = std::map<std::pair<uint32_t, int32_t>, CachedTexture>; // by series id and frame

    // One pane as the shader pass draws it; `mask` is the slice the black-and-white view shows.
    struct PaneDraw {
        int x = 0, y = 0, width = 0, height = 0;
        DisplayConstants k;
        ImageTexture texture;
        std::vector<uint8_t> mask;
        bool operator==(const PaneDraw& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height && k == o.k &&
                   texture.id == o.texture.id && mask == o.mask;
        }
    };

    // The panes drawn by the shader and read back into frame_; false when the context is lost. A
    // repaint that changes only the overlays (pointer, measurements, texts) reuses the last frame.
    bool renderGl(double dpr) {
        if (!offscreen_.makeCurrent()) return false;
        sync(viewer_.series);
        std::vector<PaneDraw> draws = paneDraws(dpr);
        bool ok = true;
        if (!frameDrawn_ || draws != drawn_ || display_->generation() != drawnGeneration_) {
            ok = offscreen_.bindTarget(frame_.size());
            if (ok) {
                display_->clear(frame_.width(), frame_.height());
                for (const PaneDraw& d : draws) {
                    if (!d.mask.empty())
                        display_->setMaskSlice(d.mask.data(), uint32_t(d.k.texWidth),
                                               uint32_t(d.k.texHeight));
                    display_->drawPane(d.x, d.y, d.width, d.height, frame_.height(), d.k, d.texture);
                }
                offscreen_.readRows(frame_, 0, frame_.height());
            }
            drawn_ = std::move(draws);
            drawnGeneration_ = display_->generation();
            frameDrawn_ = ok;
        }
        offscreen_.doneCurrent();
        return ok;
    }

    std::vector<PaneDraw> paneDraws(double dpr) {
        ++drawCount_;
        std::vector<PaneDraw> draws;
        for (int pane = 0; pane < layoutPaneCount(viewer_.view.layout); ++pane) {
            PaneGeometry g = paneGeometry(viewer_.view, viewer_.series, width(), height(), pane);
            if (!g.image) continue;
            PaneDraw d{int(g.rect.left * dpr),
                       int(g.rect.top * dpr),
                       int(g.rect.width() * dpr),
                       int(g.rect.height() * dpr),
                       makeConstants(*g.image, drawViewOf(viewer_.view, g, pane), g.ops),
                       textureOf(g.seriesId, g.frame, *g.image),
                       {}};
            if (binaryMaskSlice(viewer_.series, g.series, g.frame, d.mask)) d.k.maskMode = 1;
            draws.push_back(std::move(d));
        }
        evictTextures();
        return draws;
    }

    // With the context current. The image's texture, uploaded when it is first drawn.
    ImageTexture textureOf(uint32_t seriesId, int32_t frame, const DicomImage& image) {
        auto [it, added] = textures_.try_emplace({seriesId, frame});
        CachedTexture& c = it->second;
        if (added) {
            c.texture = display_->uploadImage(image);
            c.bytes = c.texture.id ? image.pixels.size() : 0;
            textureBytes_ += c.bytes;
        }
        c.lastDrawn = drawCount_;
        return c.texture;
    }

    // With the context current. The least recently drawn textures go while the cache holds more
    // than its budget; those of the frame being drawn stay.
    void evictTextures() {
        while (textureBytes_ > kTextureBudget) {
            auto oldest = textures_.begin();
            for (auto it = textures_.begin(); it != textures_.end(); ++it)
                if (it->second.lastDrawn < oldest->second.lastDrawn) oldest = it;
            if (oldest == textures_.end() || oldest->second.lastDrawn == drawCount_) return;
            releaseCached(oldest);
        }
    }

    // With the context current. Textures of series that left the list go.
    void sync(const SeriesList& list) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (seriesIndexOf(list, it->first.first) >= 0)
                ++it;
            else
                it = releaseCached(it);
        }
    }

    // With the context current.
    TextureMap::iterator releaseCached(TextureMap::iterator it) {
        display_->releaseTexture(it->second.texture);
        textureBytes_ -= it->second.bytes;
        return textures_.erase(it);
    }

    void dropTextures() {
        while (!textures_.empty()) releaseCached(textures_.begin());
    }

    const Viewer& viewer_;
    const ShellStyle& style_;
    GlOffscreen offscreen_;
    std::unique_ptr<GlDisplay> display_;
    TextureMap textures_;
    size_t textureBytes_ = 0;
    uint64_t drawCount_ = 0;
    QImage frame_;
    // What frame_ holds from the last shader pass.
    bool frameDrawn_ = false;
    std::vector<PaneDraw> drawn_;
    uint64_t drawnGeneration_ = 0;
};

class CpuViewport final : public InputForwarding<QWidget>, public Viewport {
  public:
    CpuViewport(const Viewer& viewer, const ShellStyle& style, ViewportInput& input, QWidget* parent)
        : InputForwarding(input, parent), viewer_(viewer), style_(style) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QWidget* widget() override { return this; }
    bool usesGl() const override { return false; }
    // The CPU path draws from the series' pixels at paint time: no textures to keep in step.
    void syncResources(const SeriesList&) override {}
    QImage grabImage() override { return grab().toImage(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QImage frame(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        drawPanesCpu(frame, viewer_);
        QPainter p(this);
        p.drawImage(0, 0, frame);
        drawOverlays(p, viewer_, style_, width(), height(), logicalDpiX() / 96.0);
    }

  private:
    const Viewer& viewer_;
    const ShellStyle& style_;
};

} // namespace

bool probeOpenGl(std::string& error) {
    GlOffscreen offscreen;
    if (!offscreen.open()) {
        error = "no OpenGL context";
        return false;
    }
    bool ok = false;
    {
        GlDisplay display;
        ok = display.init();
        if (!ok) error = display.error();
    }
    offscreen.doneCurrent();
    return ok;
}

std::unique_ptr<Viewport> makeViewport(bool useGl, const Viewer& viewer, const ShellStyle& style,
                                       ViewportInput& input, QWidget* parent) {
    if (useGl) return std::make_unique<GlViewport>(viewer, style, input, parent);
    return std::make_unique<CpuViewport>(viewer, style, input, parent);
}

} // namespace vel
