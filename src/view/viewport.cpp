#include "view/viewport.h"

#include "view/gl_display.h"
#include "view/overlays.h"
#include "view/pane_geometry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QWheelEvent>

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

class GlViewport final : public InputForwarding<QOpenGLWidget>, public Viewport {
  public:
    GlViewport(const Viewer& viewer, const ShellStyle& style, ViewportInput& input, QWidget* parent)
        : InputForwarding(input, parent), viewer_(viewer), style_(style) {}
    ~GlViewport() override {
        if (!context()) return;
        makeCurrent();
        dropTextures();
        display_.reset();
        doneCurrent();
    }

    QWidget* widget() override { return this; }
    bool usesGl() const override { return true; }

    void createResources(const SeriesList& list) override {
        if (!display_) return; // initializeGL uploads what is missing
        makeCurrent();
        upload(list);
        doneCurrent();
    }
    void releaseResources() override {
        if (!display_) return;
        makeCurrent();
        dropTextures();
        doneCurrent();
    }
    void reorderResources(const std::vector<int32_t>& newOrder) override {
        std::vector<std::vector<GlTexture>> moved;
        for (int32_t old : newOrder)
            moved.push_back(old >= 0 && size_t(old) < textures_.size() ? std::move(textures_[size_t(old)])
                                                                       : std::vector<GlTexture>{});
        textures_ = std::move(moved);
    }
    QImage grabImage() override { return grabFramebuffer(); }

  protected:
    void initializeGL() override {
        display_ = std::make_unique<GlDisplay>();
        if (!display_->init()) {
            display_.reset();
            return;
        }
        upload(viewer_.series);
    }

    void paintGL() override {
        QPainter p(this);
        if (display_) {
            // The painter's engine must not keep assumptions about GL state across our own calls.
            p.beginNativePainting();
            if (textures_.size() < viewer_.series.size()) upload(viewer_.series);
            drawPanes();
            p.endNativePainting();
        }
        drawOverlays(p, viewer_, style_, width(), height(), logicalDpiX() / 96.0);
    }

  private:
    void upload(const SeriesList& list) {
        for (size_t s = textures_.size(); s < list.size(); ++s) {
            std::vector<GlTexture> row;
            for (const DicomImage& img : list[s].images) row.push_back(display_->uploadImage(img));
            textures_.push_back(std::move(row));
        }
    }

    void dropTextures() {
        for (auto& row : textures_)
            for (GlTexture& t : row) display_->releaseTexture(t);
        textures_.clear();
    }

    void drawPanes() {
        double dpr = devicePixelRatioF();
        int targetH = int(height() * dpr);
        display_->clear(int(width() * dpr), targetH);
        for (int pane = 0; pane < layoutPaneCount(viewer_.view.layout); ++pane) {
            PaneGeometry g = paneGeometry(viewer_.view, viewer_.series, width(), height(), pane);
            if (!g.image || size_t(g.series) >= textures_.size()) continue;
            const std::vector<GlTexture>& row = textures_[size_t(g.series)];
            if (size_t(g.frame) >= row.size()) continue;
            DisplayConstants k = makeConstants(*g.image, drawViewOf(viewer_.view, g, pane), g.ops);
            display_->drawPane(int(g.rect.left * dpr), int(g.rect.top * dpr), int(g.rect.width() * dpr),
                               int(g.rect.height() * dpr), targetH, k, row[size_t(g.frame)]);
        }
    }

    const Viewer& viewer_;
    const ShellStyle& style_;
    std::unique_ptr<GlDisplay> display_;
    std::vector<std::vector<GlTexture>> textures_;
};

class CpuViewport final : public InputForwarding<QWidget>, public Viewport {
  public:
    CpuViewport(const Viewer& viewer, const ShellStyle& style, ViewportInput& input, QWidget* parent)
        : InputForwarding(input, parent), viewer_(viewer), style_(style) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QWidget* widget() override { return this; }
    bool usesGl() const override { return false; }
    void createResources(const SeriesList&) override {}
    void releaseResources() override {}
    void reorderResources(const std::vector<int32_t>&) override {}
    QImage grabImage() override { return grab().toImage(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QImage frame(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        frame.fill(Qt::black);
        for (int pane = 0; pane < layoutPaneCount(viewer_.view.layout); ++pane) {
            PaneGeometry g = paneGeometry(viewer_.view, viewer_.series, width(), height(), pane);
            Rect r = g.rect;
            if (!g.image || r.left < 0 || r.top < 0 || r.right > frame.width() || r.bottom > frame.height() ||
                r.width() < 1 || r.height() < 1)
                continue;
            auto* dst = reinterpret_cast<uint32_t*>(frame.scanLine(r.top)) + r.left;
            int stride = int(frame.bytesPerLine() / 4);
            renderPaneCpu(dst, stride, r.width(), r.height(),
                          makeConstants(*g.image, drawViewOf(viewer_.view, g, pane), g.ops), *g.image);
        }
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
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    QOffscreenSurface surface;
    surface.setFormat(fmt);
    surface.create();
    QOpenGLContext ctx;
    ctx.setFormat(fmt);
    if (!ctx.create() || !ctx.makeCurrent(&surface)) {
        error = "no OpenGL context";
        return false;
    }
    bool ok = false;
    {
        GlDisplay display;
        ok = display.init();
        if (!ok) error = display.error();
    }
    ctx.doneCurrent();
    return ok;
}

std::unique_ptr<Viewport> makeViewport(bool useGl, const Viewer& viewer, const ShellStyle& style,
                                       ViewportInput& input, QWidget* parent) {
    if (useGl) return std::make_unique<GlViewport>(viewer, style, input, parent);
    return std::make_unique<CpuViewport>(viewer, style, input, parent);
}

} // namespace vel
