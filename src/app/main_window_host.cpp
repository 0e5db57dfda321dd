// The main window's own operations that the features' commands use, and what it does as their Shell.

#include "app/main_window.h"

#include "load/text_table.h"
#include "ui/qt_menu.h"
#include "ui/toolbar.h"
#include "view/viewport_edit_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

namespace vel {

namespace {
// The window edit box is 140 x 28 px, with its corner 12 px in from the viewport's top left.
constexpr QSize kWindowEditSize(140, 28);
constexpr int kWindowEditInset = 12;
} // namespace

void MainWindow::openFiles() {
    // A cancelled dialog gives an empty list, which is still passed to loadPaths.
    QStringList files = QFileDialog::getOpenFileNames(this, "VELDOR", QString(), "DICOM (*.dcm *.zip *);;*");
    std::vector<std::filesystem::path> paths;
    for (const QString& f : files) paths.emplace_back(f.toStdString());
    loadPaths(paths);
}

void MainWindow::openFolder() {
    QString dir = QFileDialog::getExistingDirectory(this, "VELDOR");
    // An empty directory means the dialog was cancelled, so nothing is loaded.
    if (!dir.isEmpty()) loadPaths({std::filesystem::path(dir.toStdString())});
}

// Flips the stored full-screen flag and returns its new value. The geometry saved on entry is
// restored on leaving only if it is valid.
bool MainWindow::toggleFullscreen() {
    bool& on = state_.shell.fullscreen;
    on = !on;
    if (on) {
        savedGeometry_ = geometry();
        // The whole monitor first, so that it is covered also where no window manager honours the
        // full-screen state.
        if (QScreen* monitor = screen()) setGeometry(monitor->geometry());
        showFullScreen();
    } else {
        showNormal();
        if (savedGeometry_.isValid()) setGeometry(savedGeometry_);
    }
    return on;
}

// The timer is started or stopped to follow the flag just flipped.
void MainWindow::toggleCine() {
    bool& running = state_.viewer.view.cineRunning;
    running = !running;
    if (running)
        cineTimer_.start();
    else
        cineTimer_.stop();
    refreshShell();
}

void MainWindow::editWindow() {
    ViewState& view = state_.viewer.view;
    const WindowValues w = effectiveWindow(view, view.activePane);
    // The box opens filled with the active pane's window as centre,width with no decimals, e.g.
    // centre 40.4 and width 400 give "40,400". The shell refreshes only when applyWindowText
    // accepts the entered text.
    new ViewportEditBox(
        viewport_->widget(), QRect(QPoint(kWindowEditInset, kWindowEditInset), kWindowEditSize), style_.ui13,
        QString::asprintf("%.0f,%.0f", double(w.center), double(w.width)), [this](const QString& text) {
            if (applyWindowText(state_.viewer.view, text.toUtf8().constData())) refreshShell();
        });
}

// The tool goes both into the view state and into the measurement editor, so the two agree.
void MainWindow::setTool(int tool) {
    state_.viewer.view.tool = tool;
    state_.viewer.measures.setTool(tool);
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

// Menus open just below the button's bottom edge. For an unknown button the window's own position
// is used instead.
ScreenPoint MainWindow::buttonMenuPoint(int buttonId) {
    auto r = toolbar_->buttonRect(buttonId);
    if (!r) return {x(), y()};
    return {r->left(), r->bottom() + 1};
}

} // namespace vel
