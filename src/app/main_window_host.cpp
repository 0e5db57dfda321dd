// The main window's operations as the dispatcher, the menus and UiOps call them.

#include "app/main_window.h"

#include "app/new_window.h"
#include "app/qt_menu.h"
#include "app/settings.h"
#include "app/toolbar.h"
#include "load/recent.h"
#include "load/text_table.h"
#include "view/viewport_edit_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

namespace vel {

namespace {
constexpr QSize kWindowEditSize(140, 28);
constexpr int kWindowEditInset = 12;
} // namespace

int MainWindow::seriesCount() { return int(viewer_.series.size()); }

int MainWindow::frameCount(int series) {
    return series >= 0 && size_t(series) < viewer_.series.size()
               ? int(viewer_.series[size_t(series)].images.size())
               : 0;
}

int MainWindow::activeSeries() {
    return paneSeriesIndex(viewer_.view, viewer_.series, viewer_.view.activePane);
}

bool MainWindow::hasActiveSeries() { return activeSeries() >= 0; }

void MainWindow::openFiles() {
    QStringList files = QFileDialog::getOpenFileNames(this, "VELDOR", QString(), "DICOM (*.dcm *.zip *);;*");
    std::vector<std::filesystem::path> paths;
    for (const QString& f : files) paths.emplace_back(f.toStdString());
    loadPaths(paths);
}

void MainWindow::openFolder() {
    QString dir = QFileDialog::getExistingDirectory(this, "VELDOR");
    if (!dir.isEmpty()) loadPaths({std::filesystem::path(dir.toStdString())});
}

int MainWindow::recentCount() { return int(loadRecent().size()); }

std::string MainWindow::recentLabel(int index) {
    RecentList list = loadRecent();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].string() : std::string();
}

void MainWindow::openRecent(int index) {
    RecentList list = loadRecent();
    if (index >= 0 && size_t(index) < list.size()) loadPaths({list[size_t(index)]});
}

bool MainWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) {
        savedGeometry_ = geometry();
        // The whole monitor first, so that it is covered also where no window manager honours the
        // full-screen state.
        if (QScreen* monitor = screen()) setGeometry(monitor->geometry());
        showFullScreen();
    } else {
        showNormal();
        if (savedGeometry_.isValid()) setGeometry(savedGeometry_);
    }
    return fullscreen_;
}

void MainWindow::toggleCine() {
    viewer_.view.cineRunning = !viewer_.view.cineRunning;
    if (viewer_.view.cineRunning)
        cineTimer_.start();
    else
        cineTimer_.stop();
    refreshShell();
}

void MainWindow::stepFrame(int delta) {
    if (vel::stepFrame(viewer_.view, viewer_.series, delta)) refreshShell();
}

void MainWindow::setFrame(int index) {
    if (vel::setFrame(viewer_.view, viewer_.series, index)) refreshShell();
}

void MainWindow::stepSeries(int delta) {
    vel::stepSeries(viewer_.view, viewer_.series, delta);
    refreshShell();
}

void MainWindow::setWindow(float center, float width) {
    vel::setWindow(viewer_.view, center, width);
    refreshShell();
}

void MainWindow::imageOp(int op) {
    vel::imageOp(viewer_.view, viewer_.series, op);
    refreshShell();
}

void MainWindow::setZoom(int percentOrCode) {
    vel::setZoom(viewer_.view, viewer_.series, percentOrCode);
    repaintViewport();
}

void MainWindow::quit() { close(); }

void MainWindow::autoWindow() {
    if (vel::autoWindow(viewer_.view, viewer_.series)) refreshShell();
}

void MainWindow::newWindow(int mode) { startInstance(mode); }

void MainWindow::editWindow() {
    const WindowValues w = effectiveWindow(viewer_.view, viewer_.view.activePane);
    new ViewportEditBox(
        viewport_->widget(), QRect(QPoint(kWindowEditInset, kWindowEditInset), kWindowEditSize), style_.ui13,
        QString::asprintf("%.0f,%.0f", double(w.center), double(w.width)), [this](const QString& text) {
            if (applyWindowText(viewer_.view, text.toUtf8().constData())) refreshShell();
        });
}

bool MainWindow::resortSeries() { return vel::resortSeries(viewer_.series, viewer_.sort, seriesHooks()); }

bool MainWindow::viewFlag(ViewFlag flag) {
    DisplaySwitches& s = viewer_.switches;
    switch (flag) {
    case ViewFlag::cornerTexts:
        return s.cornerTexts;
    case ViewFlag::anonymised:
        return s.anonymised;
    case ViewFlag::annotations:
        return s.annotations;
    case ViewFlag::measurementsHidden:
        return s.measurementsHidden;
    case ViewFlag::crossReference:
        return s.crossReference;
    case ViewFlag::seriesPanel:
        return panelShown_;
    case ViewFlag::toolbar:
        return toolbarShown_;
    case ViewFlag::distractionFree:
        return distractionFree_;
    case ViewFlag::fullscreen:
        return fullscreen_;
    case ViewFlag::sortAscending:
        return viewer_.sort.ascending;
    case ViewFlag::paneInverted:
        return size_t(viewer_.view.activePane) < viewer_.view.paneOps.size() &&
               viewer_.view.paneOps[size_t(viewer_.view.activePane)].invert;
    }
    return false;
}

void MainWindow::setViewFlag(ViewFlag flag, bool on) {
    DisplaySwitches& s = viewer_.switches;
    switch (flag) {
    case ViewFlag::cornerTexts:
        s.cornerTexts = on;
        break;
    case ViewFlag::anonymised:
        s.anonymised = on;
        break;
    case ViewFlag::annotations:
        s.annotations = on;
        break;
    case ViewFlag::measurementsHidden:
        s.measurementsHidden = on;
        break;
    case ViewFlag::crossReference:
        s.crossReference = on;
        break;
    case ViewFlag::seriesPanel:
        panelShown_ = on;
        break;
    case ViewFlag::toolbar:
        toolbarShown_ = on;
        break;
    case ViewFlag::distractionFree:
        distractionFree_ = on;
        break;
    case ViewFlag::sortAscending:
        viewer_.sort.ascending = on;
        break;
    case ViewFlag::fullscreen:
    case ViewFlag::paneInverted:
        return;
    }
    relayout();
    repaintViewport();
}

void MainWindow::setLayout(int layout) {
    vel::setLayout(viewer_.view, layout);
    refreshShell();
}

void MainWindow::setSyncFlags(unsigned flags) {
    viewer_.view.sync = flags & kSyncAll;
    refreshShell();
}

void MainWindow::setTool(int tool) {
    viewer_.view.tool = tool;
    viewer_.measures.setTool(tool);
    refreshShell();
}

void MainWindow::setSortMode(int mode) {
    if (mode >= 0 && mode <= 3) viewer_.sort.key = SeriesSortKey(mode);
}

void MainWindow::closeActivePane() {
    vel::closeActivePane(viewer_.view);
    refreshShell();
}

void MainWindow::closeAllPanes() {
    vel::closeAllPanes(viewer_.view);
    refreshShell();
}

void MainWindow::setStatus(std::string_view text) {
    setStatusMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void MainWindow::showWarning(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(title.data(), qsizetype(title.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok, this);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

int MainWindow::popupMenu(const Menu& menu, ScreenPoint at) {
    return showMenuItems(menu, QPoint(at.x, at.y), this);
}

ScreenPoint MainWindow::buttonMenuPoint(int buttonId) {
    auto r = toolbar_->buttonRect(buttonId);
    if (!r) return {x(), y()};
    return {r->left(), r->bottom() + 1};
}

void MainWindow::repaintAll() {
    update();
    repaintViewport();
}

// The derived series and the curve come with their analysis windows; until then the status says so.
void MainWindow::openDerived(int) { setStatus(lookupText("stNotAvail")); }

// The mask actions arrive with the volume windows; until then they answer as when no volume can be
// built for the series.
void MainWindow::runMaskItem(int) { showWarning("NIfTI", lookupText("mprNoVol")); }

} // namespace vel
