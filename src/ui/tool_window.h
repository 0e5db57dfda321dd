#pragma once
// A window of its own beside the main window (the MPR and 3D windows): its themed toolbar, built from
// the window's own button table, across the top; its commands as rows of its own command table (the
// same rows, identifiers and text keys as the main window's), which the toolbar, its drop-down menus
// and the keys run; a status text that times out; full screen; and files dropped on it handed on to
// be opened. The window is whole from its constructor: nothing is attached later.

#include "ui/command_table.h"
#include "ui/toolbar.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <vector>

namespace vel {

class ToolWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kStatusMs = 4000;

    // A toolbar slot: a drop-down slot opens its menu with its top-left at `menuAt` (screen
    // coordinates); a plain slot, or the main part of one with an arrow, runs the slot's row.
    virtual void toolbarCommand(int id, QPoint menuAt);
    // The arrow part of a slot (the whole of a drop-down one): its menu at `menuAt`.
    virtual void toolbarArrow(int id, QPoint menuAt);
    // A slot's drop-down menu built from the window's rows; empty for a plain button.
    virtual Menu toolbarMenu(int buttonId) const;

    const CommandTable& commands() const { return commands_; }
    // Runs the row: a disabled row does nothing, a row whose feature is missing says so in the status
    // text, an identifier without a row does nothing.
    void runCommand(int id);

    Toolbar& toolbar() const { return *toolbar_; }
    int toolbarHeight() const { return toolbar_->toolbarHeight(); }
    void setStatus(const QString& text);
    // The status text while it is shown, else empty.
    QString statusText() const;
    // Full screen on and off for a top-level window; a child window stays as it is.
    void toggleFullScreen();
    bool isFullScreenMode() const { return fullscreen_; }

  protected:
    ToolWindow(std::vector<ToolbarButton> buttons, QWidget* parent, Qt::WindowFlags flags);

    void addCommand(CommandRow row) { commands_.add(std::move(row)); }
    // Shows the menu at the screen point and runs the chosen row.
    void runMenu(const Menu& menu, QPoint at);
    // Marks a slot: a tool slot becomes the active tool, any other is shown pressed or not.
    void setSlotPressed(int id, bool on);
    // Files dropped on the window.
    virtual void openDroppedPaths(const std::vector<std::filesystem::path>& paths) = 0;
    // The status text appeared or timed out.
    virtual void statusChanged() { update(); }

    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    Toolbar* toolbar_;
    CommandTable commands_;
    std::vector<ToolbarButton> buttons_;
    QString status_;
    QElapsedTimer statusClock_;
    QTimer statusTimer_;
    bool fullscreen_ = false;
    QRect savedGeometry_;
};

} // namespace vel
