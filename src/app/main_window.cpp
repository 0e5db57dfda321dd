#include "app/main_window.h"

#include "app/commands.h"
#include "app/fonts.h"
#include "app/frame_slider.h"
#include "app/menus.h"
#include "app/theme.h"
#include "app/tool_menu_trigger.h"
#include "app/toolbar.h"
#include "app/toolbar_buttons.h"
#include "load/load_files.h"
#include "load/log.h"
#include "load/text_table.h"
#include "volume/reformat_series.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace vel {

namespace {

ShellStyle styleOf(const Theme& t) {
    ShellStyle s;
    s.window = roleColor(t, cWindow);
    s.status = roleColor(t, cStatus);
    s.panel = roleColor(t, cPanel);
    s.card = roleColor(t, cCard);
    s.activeCard = roleColor(t, cActiveCard);
    s.text = roleColor(t, cText);
    s.dimText = roleColor(t, cDimText);
    s.border = roleColor(t, cBorder);
    s.accent = roleColor(t, cAccent);
    s.overlayText = roleColor(t, cOverlayText);
    s.measure = roleColor(t, cMeasure);
    const ShellFonts& f = shellFonts();
    s.ui13 = f.ui13;
    s.ui12 = f.ui12;
    s.mono14 = f.mono14;
    s.ui15Bold = f.ui15Bold;
    s.panelWidth = t.panelWidth;
    return s;
}

bool isUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Pixels a series card must be dragged before the gesture counts as a drag.
constexpr int kCardDragDistance = 7;

} // namespace

MainWindow::MainWindow(bool useGl) {
    setObjectName("veldor_main");
    setWindowTitle("VELDOR");
    resize(kWidth, kHeight);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    style_ = styleOf(currentTheme());
    clock_.start();

    toolbar_ = new Toolbar(currentTheme(), mainToolbarButtons(), this);
    toolbar_->onCommand = [this](int id) { runCommand(*this, id); };
    toolbar_->onArrow = [this](int id, QRect r) { showMenu(*this, id, ScreenPoint{r.left(), r.bottom()}); };
    installToolMenus(*toolbar_, *this);
    slider_ = new FrameSlider(currentTheme(), this);
    slider_->onUserChange = [this](int value) { setFrame(value - 1); };
    viewport_ = makeViewport(useGl, viewer_, style_, *this, this);

    cineTimer_.setInterval(kCineMs);
    connect(&cineTimer_, &QTimer::timeout, this, [this] { stepFrame(1); });
    busyTimer_.setInterval(kBusyTickMs);
    connect(&busyTimer_, &QTimer::timeout, this, [this] {
        status_.advance();
        const LoadProgress& lp = loadProgress();
        if (lp.running()) {
            char text[200];
            std::snprintf(text, sizeof text, lookupText("dlReadingFiles"), long(lp.finished.load()),
                          long(lp.total.load()));
            status_.setMessage(QString::fromUtf8(text));
        }
        update(statusBarRect(width(), height(), dpiScale()));
    });
    connect(&themeNotifier(), &ThemeNotifier::applied, this, [this] { applyStyle(); });
    qApp->installEventFilter(this);
    relayout();
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::applyStyle() {
    style_ = styleOf(currentTheme());
    relayout();
    update();
    repaintViewport();
}

double MainWindow::dpiScale() const { return logicalDpiX() / 96.0; }

QRect MainWindow::viewportRect() const {
    ViewportFrame f;
    f.clientWidth = width();
    f.clientHeight = height();
    f.dpiScale = dpiScale();
    f.panelShown = panelShown_;
    f.toolbarShown = toolbarShown_;
    f.distractionFree = distractionFree_;
    f.panelWidth = style_.panelWidth;
    f.sliderWidth = currentTheme().sliderWidth;
    f.toolbarHeight = chromeShown(toolbarShown_) ? toolbar_->heightForWidth(width()) : 0;
    f.statusHeight = kStatusHeight;
    Rect r = vel::viewportRect(f);
    return QRect(r.left, r.top, std::max(1, r.width()), std::max(1, r.height()));
}

PanelGeometry MainWindow::panelGeometry() const {
    PanelGeometry g;
    g.top = chromeShown(toolbarShown_) ? toolbar_->heightForWidth(width()) : 0;
    g.bottom = height();
    g.dpiScale = dpiScale();
    g.width = int(style_.panelWidth * g.dpiScale + 0.5);
    return g;
}

QRect MainWindow::panelCardRect(int series) const { return seriesCardRect(panelGeometry(), series); }

void MainWindow::relayout() {
    bool bars = chromeShown(toolbarShown_);
    toolbar_->setVisible(bars);
    slider_->setVisible(bars);
    if (bars) toolbar_->setGeometry(0, 0, width(), toolbar_->heightForWidth(width()));
    QRect vp = viewportRect();
    viewport_->widget()->setGeometry(vp);
    if (bars)
        slider_->setGeometry(vp.right() + 1, vp.top(), std::max(1, width() - vp.right() - 1), vp.height());
    update();
}

void MainWindow::resizeEvent(QResizeEvent*) {
    relayout();
    placeEmbeddedVr();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), style_.window);
    if (chromeShown(panelShown_)) paintSeriesPanel(p, viewer_, style_, panelGeometry(), panel_);
    paintStatusBar(p, status_, QString::fromStdString(vel::frameLabel(viewer_)), style_,
                   statusBarRect(width(), height(), dpiScale()), dpiScale());
}

void MainWindow::repaintViewport() { viewport_->widget()->update(); }

void MainWindow::refreshShell() {
    int32_t s = paneSeriesIndex(viewer_.view, viewer_.series, viewer_.view.activePane);
    slider_->setRange(s < 0 ? 1 : int(viewer_.series[size_t(s)].images.size()));
    slider_->setValue(std::max(0, effectiveFrame(viewer_.view, viewer_.series, viewer_.view.activePane)) + 1,
                      false);
    toolbar_->setActiveTool(toolbarButtonForTool(viewer_.view.tool));
    toolbar_->setPressed(cmd::kCine, viewer_.view.cineRunning);
    placeEmbeddedVr();
    update();
    repaintViewport();
}

void MainWindow::afterViewChange(bool frameMoved) {
    if (frameMoved)
        refreshShell();
    else
        repaintViewport();
}

void MainWindow::setStatusMessage(const QString& text) {
    status_.setMessage(text);
    update(statusBarRect(width(), height(), dpiScale()));
}

void MainWindow::setBusy(bool on) {
    status_.busy = on;
    status_.phase = 0;
    if (on)
        busyTimer_.start();
    else
        busyTimer_.stop();
    update(statusBarRect(width(), height(), dpiScale()));
}

void MainWindow::setProgress(int percent) {
    status_.setProgress(percent);
    update(statusBarRect(width(), height(), dpiScale()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // While a load parses, paint and timer events run and user input is thrown away.
    if (loading_ && isUserInput(e->type())) return true;
    return QWidget::eventFilter(watched, e);
}

SeriesHooks MainWindow::seriesHooks() {
    SeriesHooks h;
    h.hidePatientData = [this] { viewer_.switches.anonymised = true; };
    h.releaseDisplayResources = [this] {
        clearMeasurementsForLoad();
        viewport_->releaseResources();
        viewer_.thumbnails.clear();
    };
    h.createDisplayResources = [this](const SeriesList& list) {
        makeMissingThumbnails(viewer_);
        viewport_->createResources(list);
    };
    h.resetCurrent = [this](const SeriesList& list) {
        viewer_.view.currentSeries = 0;
        viewer_.view.currentFrame = 0;
        if (!list.empty() && !list[0].images.empty()) {
            WindowValues w = imageWindow(list[0].images[0]);
            vel::setWindow(viewer_.view, w.center, w.width);
        }
    };
    h.showInActivePane = [this](int32_t s) {
        ViewState& vs = viewer_.view;
        if (vs.activePane < 0 || size_t(vs.activePane) >= vs.paneSeries.size()) vs.activePane = 0;
        vs.paneSeries[size_t(vs.activePane)] = s;
        vs.currentSeries = s;
        resetView(vs, viewer_.series);
    };
    h.buildReformats = [this](int32_t s) {
        if (s < 0 || appendReformatSeries(viewer_.series, size_t(s)).empty()) return;
        makeMissingThumbnails(viewer_);
        viewport_->createResources(viewer_.series);
    };
    h.reorderDisplayResources = [this](const std::vector<int32_t>& order) {
        reorderThumbnails(viewer_, order);
        viewport_->reorderResources(order);
    };
    h.remapSeriesIndices = [this](const std::vector<int32_t>& oldToNew) {
        for (int32_t& s : viewer_.view.paneSeries) s = remapSeriesIndex(s, oldToNew);
        viewer_.view.currentSeries = remapSeriesIndex(viewer_.view.currentSeries, oldToNew);
        viewer_.measures.renumberSeries(oldToNew);
    };
    h.refresh = [this] { refreshShell(); };
    return h;
}

void MainWindow::loadPaths(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty() || loading_) return;
    LoadUi ui;
    ui.setStatus = [this](std::string_view key) { setStatusMessage(QString::fromUtf8(lookupText(key))); };
    ui.setBusy = [this](bool on) { setBusy(on); };
    ui.pumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    ui.warn = [this](const std::string& text) { showWarning("VELDOR", text); };
    ui.inform = [this](std::string_view caption, std::string_view text, const std::string& suffix) {
        showWarning(lookupText(caption), std::string(lookupText(text)) + suffix);
    };
    ui.hidePercent = [this] { setProgress(-1); };
    ui.repaint = [this] { update(); };
    loading_ = true;
    LoadStats stats = loadFiles(paths, viewer_.series, seriesHooks(), ui);
    loading_ = false;
    if (stats.images > 0) setStatusMessage(QString());
    refreshShell();
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && chromeShown(panelShown_) &&
        seriesCardAt(panelGeometry(), int(viewer_.series.size()), pos.x(), pos.y()) >= 0) {
        panelPress(pos);
        return;
    }
    QRect vp = viewportRect();
    int pane = hitTestPane(viewer_.view.layout, Rect{vp.left(), vp.top(), vp.right() + 1, vp.bottom() + 1},
                           pos.x(), pos.y());
    if (pane >= 0 && pane != viewer_.view.activePane) {
        viewer_.view.activePane = pane;
        refreshShell();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) { panelMove(e->position().toPoint()); }

void MainWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) panelRelease(e->position().toPoint());
}

void MainWindow::panelPress(QPoint pos) {
    int card = seriesCardAt(panelGeometry(), int(viewer_.series.size()), pos.x(), pos.y());
    if (card < 0) return;
    panel_.pressed = card;
    panel_.pressX = pos.x();
    panel_.pressY = pos.y();
    panel_.dragging = false;
    grabMouse();
}

void MainWindow::panelMove(QPoint pos) {
    if (panel_.pressed >= 0) {
        if (!panel_.dragging &&
            std::abs(pos.x() - panel_.pressX) + std::abs(pos.y() - panel_.pressY) >= kCardDragDistance)
            panel_.dragging = true;
        if (panel_.dragging) {
            QPoint local = pos - viewportRect().topLeft();
            viewer_.drag = SeriesDrag{true, panel_.pressed, local.x(), local.y()};
            update(QRect(0, 0, panelGeometry().width, height()));
            repaintViewport();
        }
        return;
    }
    int hovered = chromeShown(panelShown_)
                      ? seriesCardAt(panelGeometry(), int(viewer_.series.size()), pos.x(), pos.y())
                      : -1;
    if (hovered != panel_.hovered) {
        panel_.hovered = hovered;
        update(QRect(0, 0, panelGeometry().width, height()));
    }
}

void MainWindow::panelRelease(QPoint pos) {
    if (panel_.pressed < 0) return;
    releaseMouse();
    int32_t series = panel_.pressed;
    int target = viewer_.view.activePane;
    if (panel_.dragging) {
        QRect vp = viewportRect();
        target = hitTestPane(viewer_.view.layout, Rect{vp.left(), vp.top(), vp.right() + 1, vp.bottom() + 1},
                             pos.x(), pos.y());
    }
    if (target >= 0 && size_t(target) < viewer_.view.paneSeries.size() &&
        viewer_.view.paneSeries[size_t(target)] != series)
        putSeriesInPane(viewer_.view, viewer_.series, target, series);
    panel_.pressed = -1;
    panel_.dragging = false;
    viewer_.drag = SeriesDrag{};
    refreshShell();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) { viewportDragEnter(*e); }
void MainWindow::dropEvent(QDropEvent* e) { viewportDrop(*e); }

} // namespace vel
