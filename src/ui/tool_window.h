#pragma once
// A window of its own beside the main window (the MPR and 3D windows): its themed toolbar, built from
// the window's own button table, across the top; a status text that times out; full screen; and
// files dropped on it handed on to be opened. The window is whole from its constructor: nothing is
// attached later.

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

    // A toolbar slot: buttons act, drop-downs open their menu with its top-left at `menuAt`.
    virtual void toolbarCommand(int id, QPoint menuAt) = 0;
    // The arrow part of a slot (the whole of a drop-down one): its menu at `menuAt`.
    virtual void toolbarArrow(int id, QPoint menuAt) { toolbarCommand(id, menuAt); }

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

    // Marks a slot: a tool slot becomes the active tool, any other is shown pressed or not.
    void setSlotPressed(int id, bool on);
    // Files dropped on the window.
    virtual void openDroppedPaths(const std::vector<std::filesystem::path>& paths) = 0;
    // The status text appeared or timed out.
    virtual void statusChanged() { update(); }

    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    Toolbar* toolbar_;
    std::vector<ToolbarButton> buttons_;
    QString status_;
    QElapsedTimer statusClock_;
    QTimer statusTimer_;
    bool fullscreen_ = false;
    QRect savedGeometry_;
};

} // namespace vel
