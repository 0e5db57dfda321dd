/*
 * Builds and drives the main window. The constructor creates the toolbar, frame slider and
 * viewport, wires their callbacks and the cine and busy timers to the dispatcher and view
 * functions, installs an application-wide event filter, and lets the features fill the command
 * table before the first layout. relayout places the chrome from the shell flags and the theme,
 * and refreshShell adds the slider range and value and the toolbar's pressed states; most changes
 * end in one of the two. runLoad parses synchronously while the filter drops user input. The
 * panel's press, move and release handlers share panel_ to tell a click on a series card from a
 * drag onto a pane.
 */
#include "app/main_window.h"

#include "app/commands.h"
#include "app/features/features.h"
#include "app/frame_slider.h"
#include "app/main_toolbar.h"
#include "app/menus.h"
#include "app/tool_menu_trigger.h"
#include "load/load_files.h"
#include "load/log.h"
#include "load/text_table.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/toolbar.h"
#include "view/series_changes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <cstdio>

namespace vel {

namespace {

// Assigns the theme colours into the ThemeColours base part of ShellStyle, then adds the fonts and
// panel width; run at construction and again on each theme change.
ShellStyle styleOf(const Theme& t) {
    ShellStyle s;
    static_cast<ThemeColours&>(s) = themeColours(t);
    const ShellFonts& f = shellFonts();
    s.ui13 = f.ui13;
    s.ui12 = f.ui12;
    s.mono14 = f.mono14;
    s.ui15Bold = f.ui15Bold;
    s.panelWidth = t.panelWidth;
    return s;
}

// The events dropped during a load; paint, timer and resize events are not listed, so they still
// run.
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

// Taken while the program's statics are set up, before main: the start of the process as near as
// portable code can tell it.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

} // namespace

// Order matters: toolbar_, slider_ and viewport_ must exist before the final relayout, which
// dereferences all three, and the features register their commands before that first layout.
MainWindow::MainWindow(AppState& state, bool useGl) : state_(state) {
    setObjectName("veldor_main");
    setWindowTitle("VELDOR");
    resize(kWidth, kHeight);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    style_ = styleOf(currentTheme());
    clock_.start();

    toolbar_ = new Toolbar(currentTheme(), mainToolbarButtons(), this);
    // Toolbar clicks go through the same dispatcher as keys and menus.
    toolbar_->onCommand = [this](int id) { runCommand(dispatcher(), id); };
    toolbar_->onArrow = [this](int id, QRect r) {
        showMenu(dispatcher(), id, ScreenPoint{r.left(), r.bottom()});
    };
    installToolMenus(*toolbar_, dispatcher());
    slider_ = new FrameSlider(currentTheme(), this);
    // The slider counts frames from 1 and setFrame from 0, so slider value 5 selects frame 4; the
    // shell refreshes only when setFrame reports a change.
    slider_->onUserChange = [this](int value) {
        if (setFrame(state_.viewer.view, state_.viewer.series, value - 1)) refreshShell();
    };
    viewport_ = makeViewport(useGl, state_.viewer, style_, *this, this);

    cineTimer_.setInterval(kCineMs);
    // One frame forward per tick, every kCineMs (100 ms), refreshing only when stepFrame reports a
    // move.
    connect(&cineTimer_, &QTimer::timeout, this, [this] {
        if (stepFrame(state_.viewer.view, state_.viewer.series, 1)) refreshShell();
    });
    busyTimer_.setInterval(kBusyTickMs);
    // Each tick advances the busy animation. During a load the message shows finished and total
    // file counts; otherwise a feature's idle text replaces it when that callback returns a value.
    // Only the status bar area is repainted.
    connect(&busyTimer_, &QTimer::timeout, this, [this] {
        status_.advance();
        const LoadProgress& lp = loadProgress();
        if (lp.running()) {
            // snprintf cuts a longer message to fit the 200-byte buffer.
            char text[200];
            std::snprintf(text, sizeof text, lookupText("dlReadingFiles"), long(lp.finished.load()),
                          long(lp.total.load()));
            status_.setMessage(QString::fromUtf8(text));
        } else if (idleBusyText_) {
            if (const std::optional<QString> text = idleBusyText_()) status_.setMessage(*text);
        }
        update(statusBarRect(width(), height(), dpiScale()));
    });
    connect(&themeNotifier(), &ThemeNotifier::applied, this, [this] { applyStyle(); });
    // Sees events for every widget of the application; the destructor removes it again.
    qApp->installEventFilter(this);
    FeatureContext features{state_, *this, commands_, features_};
    registerFeatures(features);
    relayout();
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::applyStyle() {
    style_ = styleOf(currentTheme());
    relayout();
    update();
    repaintViewport();
}

// 96 logical dpi gives scale 1.0; 144 dpi gives 1.5.
double MainWindow::dpiScale() const { return logicalDpiX() / 96.0; }

QRect MainWindow::viewportRect() const {
    ViewportFrame f;
    f.clientWidth = width();
    f.clientHeight = height();
    f.dpiScale = dpiScale();
    f.panelShown = state_.shell.panelShown;
    f.toolbarShown = state_.shell.toolbarShown;
    f.distractionFree = state_.shell.distractionFree;
    f.panelWidth = style_.panelWidth;
    f.sliderWidth = currentTheme().sliderWidth;
    // The toolbar height counts only while chrome is shown, so distraction-free mode gives the
    // viewport the full height.
    f.toolbarHeight = chromeShown(state_.shell.toolbarShown) ? toolbar_->heightForWidth(width()) : 0;
    f.statusHeight = kStatusHeight;
    Rect r = vel::viewportRect(f);
    // Clamped to at least 1x1 so that a very small window still gives the viewport a valid size.
    return QRect(r.left, r.top, std::max(1, r.width()), std::max(1, r.height()));
}

PanelGeometry MainWindow::panelGeometry() const {
    PanelGeometry g;
    g.top = chromeShown(state_.shell.toolbarShown) ? toolbar_->heightForWidth(width()) : 0;
    g.bottom = height();
    g.dpiScale = dpiScale();
    // Rounded to the nearest pixel: a panel width of 220 at scale 1.5 gives 330.5 and then 330.
    g.width = int(style_.panelWidth * g.dpiScale + 0.5);
    return g;
}

QRect MainWindow::panelCardRect(int series) const { return seriesCardRect(panelGeometry(), series); }

void MainWindow::relayout() {
    bool bars = chromeShown(state_.shell.toolbarShown);
    toolbar_->setVisible(bars);
    // A series of one image (or none) has nothing to scroll through.
    const Viewer& v = state_.viewer;
    const int32_t active = paneSeriesIndex(v.view, v.series, v.view.activePane);
    // active is negative when the active pane shows no series, which short-circuits before the
    // index is used.
    slider_->setVisible(bars && active >= 0 && v.series[size_t(active)].images.size() > 1);
    if (bars) toolbar_->setGeometry(0, 0, width(), toolbar_->heightForWidth(width()));
    QRect vp = viewportRect();
    viewport_->widget()->setGeometry(vp);
    if (bars)
        slider_->setGeometry(vp.right() + 1, vp.top(), std::max(1, width() - vp.right() - 1), vp.height());
    // Followers run after the viewport has its new geometry, so they can place themselves over it.
    for (const auto& place : layoutFollowers_) place();
    update();
}

void MainWindow::resizeEvent(QResizeEvent*) { relayout(); }

// Another language: the toolbar's labels may take another height, and the status line's message,
// written in the old language, gives way to the language now chosen. The rest is looked up at paint.
void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    // The message reads "<language label>: <code>", with the code indexed by the current language.
    setStatusMessage(QStringLiteral("%1: %2").arg(QString::fromUtf8(lookupText("langMenu")),
                                                  QString::fromUtf8(languageCodes()[size_t(language())])));
    relayout();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), style_.window);
    // The series panel is painted only while shown and not in distraction-free mode; the status
    // bar is always painted.
    if (chromeShown(state_.shell.panelShown))
        paintSeriesPanel(p, state_.viewer, style_, panelGeometry(), panel_);
    paintStatusBar(p, status_, QString::fromStdString(vel::frameLabel(state_.viewer)), style_,
                   statusBarRect(width(), height(), dpiScale()), dpiScale());
}

void MainWindow::repaintViewport() { viewport_->widget()->update(); }

void MainWindow::refreshShell() {
    relayout();
    int32_t s = paneSeriesIndex(state_.viewer.view, state_.viewer.series, state_.viewer.view.activePane);
    // With no series in the active pane the slider gets range 1; its value is the effective frame
    // plus one, and at least 1.
    slider_->setRange(s < 0 ? 1 : int(state_.viewer.series[size_t(s)].images.size()));
    slider_->setValue(
        std::max(0, effectiveFrame(state_.viewer.view, state_.viewer.series, state_.viewer.view.activePane)) +
            1,
        false);
    toolbar_->setActiveTool(toolbarButtonForTool(state_.viewer.view.tool));
    // Buttons outside the tool group show pressed while their command's check mark holds.
    for (const ToolbarButton& b : mainToolbarButtons()) {
        // Separators and tool buttons are skipped, since setActiveTool already handles the tool
        // group; only rows that provide a checked test drive a pressed state.
        const CommandRow* row = b.isSeparator() || b.tool ? nullptr : commands_.find(b.id);
        if (row && row->checked) toolbar_->setPressed(b.id, row->isChecked());
    }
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
    // Resetting the phase restarts the busy animation from its first step.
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
    // Fires on the first paint of the viewport after a load has set the flag; the flag is cleared
    // at once so the load is logged only once.
    if (firstImagePending_ && e->type() == QEvent::Paint && viewport_ && watched == viewport_->widget()) {
        firstImagePending_ = false;
        // Queued: it runs once this paint has been done.
        QMetaObject::invokeMethod(
            this, [this] { logFirstImage(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

LoadUi MainWindow::loadUi() {
    LoadUi ui;
    ui.setStatus = [this](std::string_view key) { setStatusMessage(QString::fromUtf8(lookupText(key))); };
    ui.setBusy = [this](bool on) { setBusy(on); };
    // Processes all pending events, user input included; the event filter drops that input while
    // loading_ is set.
    ui.pumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    ui.warn = [this](const std::string& text) { showWarning("VELDOR", text); };
    // Caption and text are text-table keys; the suffix is appended as given. exec blocks until the
    // box is closed.
    ui.inform = [this](std::string_view caption, std::string_view text, const std::string& suffix) {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(lookupText(caption)),
                        QString::fromUtf8(lookupText(text)) + QString::fromStdString(suffix), QMessageBox::Ok,
                        this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };
    // -1 is passed as the percent.
    ui.hidePercent = [this] { setProgress(-1); };
    ui.repaint = [this] { update(); };
    return ui;
}

void MainWindow::logFirstImage() {
    // Measured from the static start time, so the figure also covers the start-up before main.
    const std::chrono::duration<double> sinceStart = std::chrono::steady_clock::now() - kProcessStart;
    logf("loadFiles: первый снимок на экране через %.2f с после запуска (%.2f с после начала загрузки)",
         sinceStart.count(), double(loadClock_.elapsed()) / 1000);
}

void MainWindow::runLoad(const std::function<std::optional<LoadResult>(const LoadUi&)>& load) {
    // A load started while another runs is ignored rather than queued.
    if (loading_) return;
    loading_ = true;
    loadClock_.start();
    std::optional<LoadResult> found = load(loadUi());
    loading_ = false;
    // Only a non-empty result replaces the series list; an edit box still open for the old series
    // is cancelled first. The shell is refreshed either way.
    if (found && !found->series.empty()) {
        if (textBox_) textBox_->cancel();
        replaceSeriesList(state_.viewer, std::move(found->series), viewport_.get());
        firstImagePending_ = true;
        viewport_->widget()->update();
        setStatusMessage(QString());
    }
    refreshShell();
}

void MainWindow::loadPaths(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return;
    // paths is captured by reference, which holds because runLoad calls the load before returning.
    runLoad([&paths](const LoadUi& ui) { return std::optional<LoadResult>(loadFiles(paths, ui)); });
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    // A left press on a series card starts the panel gesture; any other press inside a pane only
    // makes that pane active.
    if (e->button() == Qt::LeftButton && chromeShown(state_.shell.panelShown) &&
        seriesCardAt(panelGeometry(), int(state_.viewer.series.size()), pos.x(), pos.y()) >= 0) {
        panelPress(pos);
        return;
    }
    QRect vp = viewportRect();
    // QRect's right and bottom are inclusive, so adding 1 gives the exclusive edges Rect expects.
    int pane = hitTestPane(state_.viewer.view.layout,
                           Rect{vp.left(), vp.top(), vp.right() + 1, vp.bottom() + 1}, pos.x(), pos.y());
    if (pane >= 0 && pane != state_.viewer.view.activePane) {
        state_.viewer.view.activePane = pane;
        refreshShell();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) { panelMove(e->position().toPoint()); }

void MainWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) panelRelease(e->position().toPoint());
}

void MainWindow::panelPress(QPoint pos) {
    int card = seriesCardAt(panelGeometry(), int(state_.viewer.series.size()), pos.x(), pos.y());
    if (card < 0) return;
    panel_.pressed = card;
    panel_.pressX = pos.x();
    panel_.pressY = pos.y();
    panel_.dragging = false;
    // Grabbing the mouse keeps move and release events coming here even when the pointer leaves
    // the card or the window.
    grabMouse();
}

void MainWindow::panelMove(QPoint pos) {
    if (panel_.pressed >= 0) {
        // Manhattan distance: moving 4 px across and 3 px down gives 7 and starts the drag.
        if (!panel_.dragging &&
            std::abs(pos.x() - panel_.pressX) + std::abs(pos.y() - panel_.pressY) >= kCardDragDistance)
            panel_.dragging = true;
        if (panel_.dragging) {
            // The drag position is stored in viewport coordinates so the viewport can draw the
            // dragged card.
            QPoint local = pos - viewportRect().topLeft();
            state_.viewer.drag = SeriesDrag{true, panel_.pressed, local.x(), local.y()};
            update(QRect(0, 0, panelGeometry().width, height()));
            repaintViewport();
        }
        return;
    }
    // Hover tracking runs only while no card is pressed.
    int hovered = chromeShown(state_.shell.panelShown)
                      ? seriesCardAt(panelGeometry(), int(state_.viewer.series.size()), pos.x(), pos.y())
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
    int target = state_.viewer.view.activePane;
    // A click targets the active pane; a drop targets the pane under the pointer, negative outside
    // all panes, which then changes nothing.
    if (panel_.dragging) {
        QRect vp = viewportRect();
        target = hitTestPane(state_.viewer.view.layout,
                             Rect{vp.left(), vp.top(), vp.right() + 1, vp.bottom() + 1}, pos.x(), pos.y());
    }
    // A drop changes a pane only when it shows another series; a click always puts the series into
    // the active pane afresh (its own view cleared), the one it shows already included.
    const std::vector<int32_t>& panes = state_.viewer.view.paneSeries;
    if (target >= 0 && size_t(target) < panes.size() && (!panel_.dragging || panes[size_t(target)] != series))
        putSeriesInPane(state_.viewer.view, state_.viewer.series, target, series);
    panel_.pressed = -1;
    panel_.dragging = false;
    state_.viewer.drag = SeriesDrag{};
    refreshShell();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The program ends with its main window: the MPR, 3D and tool windows are top-level windows of
    // their own and would keep the process alive. Each closes through its own handler (the 3D window
    // joins its build there).
    for (QWidget* other : QApplication::topLevelWidgets()) {
        // Windows already hidden are skipped. If one refuses to close, the main window stays open;
        // those closed before it stay closed.
        if (other == this || !other->isVisible()) continue;
        if (!other->close()) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) { viewportDragEnter(*e); }
void MainWindow::dropEvent(QDropEvent* e) { viewportDrop(*e); }

} // namespace vel
