/*
 * Base of a separate window: the constructor builds the toolbar from the button table and wires
 * its clicks into toolbarCommand and toolbarArrow, which choose between a slot's drop-down menu
 * and its command row. runCommand is the single place a row runs, whether from a click or from a
 * menu choice through runMenu. setStatus starts a clock, which statusText reads, and a single-shot
 * timer that calls statusChanged once more when the text expires.
 */
#include "ui/tool_window.h"

#include "load/text_table.h"
#include "ui/qt_menu.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include <algorithm>

namespace vel {

// toolbar_ is declared before buttons_, so it is built from the intact buttons before buttons_
// moves them; reordering the members would hand the toolbar a moved-from vector.
ToolWindow::ToolWindow(std::vector<ToolbarButton> buttons, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), toolbar_(new Toolbar(currentTheme(), buttons, this)),
      buttons_(std::move(buttons)) {
    setAcceptDrops(true);
    toolbar_->onCommand = [this](int id) {
        const std::optional<QRect> r = toolbar_->buttonRect(id);
        // A hidden button has no rectangle, so its menu opens at the pointer instead.
        toolbarCommand(id, r ? r->bottomLeft() : QCursor::pos());
    };
    toolbar_->onArrow = [this](int id, QRect r) { toolbarArrow(id, r.bottomLeft()); };
    // Sets the height before the first resize event; resizeEvent keeps it in step afterwards.
    toolbar_->setGeometry(0, 0, width(), toolbarHeight());
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] { statusChanged(); });
}

void ToolWindow::toolbarCommand(int id, QPoint menuAt) {
    // A slot with an arrow part acts on its main part and keeps the menu for the arrow.
    const auto it =
        std::find_if(buttons_.begin(), buttons_.end(), [id](const ToolbarButton& b) { return b.id == id; });
    // Every slot other than an arrow slot with a main part runs its row only when toolbarMenu
    // returns nothing.
    const Menu menu = it != buttons_.end() && it->arrow && !it->menuOnly ? Menu{} : toolbarMenu(id);
    if (menu.empty())
        runCommand(id);
    else
        runMenu(menu, menuAt);
}

void ToolWindow::toolbarArrow(int id, QPoint menuAt) {
    const Menu menu = toolbarMenu(id);
    if (!menu.empty()) runMenu(menu, menuAt);
}

Menu ToolWindow::toolbarMenu(int) const { return {}; }

void ToolWindow::runCommand(int id) {
    const CommandRow* row = commands_.find(id);
    // An identifier without a row is ignored.
    if (!row) return;
    // Unavailable is checked before enabled, so a missing feature is reported in the status text
    // even when its row is also disabled.
    if (!row->available())
        setStatus(QString::fromUtf8(lookupText("stNotAvail")));
    else if (row->isEnabled())
        row->action();
}

void ToolWindow::runMenu(const Menu& menu, QPoint at) {
    if (const int chosen = showMenuItems(menu, at, this)) runCommand(chosen);
}

void ToolWindow::setSlotPressed(int id, bool on) {
    const auto it =
        std::find_if(buttons_.begin(), buttons_.end(), [id](const ToolbarButton& b) { return b.id == id; });
    if (it == buttons_.end()) return;
    // Turning a tool slot off does nothing: it stays the active tool until another tool is set.
    if (!it->tool)
        toolbar_->setPressed(id, on);
    else if (on)
        toolbar_->setActiveTool(id);
}

void ToolWindow::setStatus(const QString& text) {
    status_ = text;
    statusClock_.start();
    // One millisecond past kStatusMs, so that when the timer fires the elapsed check in statusText
    // has passed and the repaint drops the text.
    statusTimer_.start(kStatusMs + 1);
    statusChanged();
}

QString ToolWindow::statusText() const {
    // An unstarted clock also gives empty, so text shows only from setStatus until kStatusMs
    // later.
    if (status_.isEmpty() || !statusClock_.isValid() || statusClock_.elapsed() >= kStatusMs) return {};
    return status_;
}

void ToolWindow::toggleFullScreen() {
    if (!isWindow()) return;
    if (fullscreen_) {
        fullscreen_ = false;
        showNormal();
        if (savedGeometry_.isValid()) setGeometry(savedGeometry_);
    } else {
        // The normal geometry is saved before going full screen and restored after showNormal; an
        // invalid saved rectangle is left alone.
        savedGeometry_ = geometry();
        fullscreen_ = true;
        showFullScreen();
    }
}

void ToolWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The toolbar's height follows its width, since a narrow labelled layout falls back to
    // compact.
    toolbar_->setGeometry(0, 0, width(), toolbar_->heightForWidth(width()));
}

// Labels of another length may turn the labelled toolbar compact or back: the window lays out anew.
void ToolWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange || toolbar_->heightForWidth(width()) == toolbar_->height())
        return;
    // A resize event with the unchanged size reruns resizeEvent, which gives the toolbar its new
    // height without the window changing size.
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void ToolWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void ToolWindow::dropEvent(QDropEvent* e) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdU16String());
    // A drop holding only non-local URLs opens nothing.
    if (!paths.empty()) openDroppedPaths(paths);
}

} // namespace vel
