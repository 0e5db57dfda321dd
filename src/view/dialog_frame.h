#pragma once
// The program's small modal window ("veldor_dlg"): a borderless window with a drawn title bar and
// close button, scrolling for long pages, and a modal loop of its own. What it shows is a page
// (About, Help, Keyboard shortcuts, DICOM tags) that the frame hands paint, clicks and keys to.

#include "ui/theme_colours.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QWidget>

#include <memory>

class QEventLoop;
class QKeyEvent;
class QPainter;

namespace vel {

namespace dlg {

enum class Kind { About = 0, Help = 1, Keys = 2, Tags = 3 };

inline constexpr int kTitleBarHeight = 40;
// Scrolled content starts below the title bar and its separator line.
inline constexpr int kContentTop = 42;

// 760×600 for the tags page, 700×560 for the others.
QSize dialogSize(Kind kind);

} // namespace dlg

// The theme colours the dialogs draw with: c4, c9, c7, c8, c10, the control face and c6.

// The dialog fonts: the interface face (first installed of "Segoe UI"…, ui/faces.h) and the
// monospaced one.
QFont dialogTitleFont(); // interface 15 semibold
QFont dialogBoldFont();  // interface 12 bold (section headings)
QFont dialogBodyFont();  // interface 14
QFont dialogMonoFont();  // monospaced 13

// What a click on a page asks the frame to do.
enum class PageAction { none, close, switchToKeys };

// One page of the dialog. Positions are client coordinates; `scroll` is the frame's offset.
class DialogPage {
  public:
    virtual ~DialogPage() = default;
    // Height of the scrolled content; 0 for a page that does not scroll in the frame.
    virtual int contentHeight() const { return 0; }
    // Pixels at the bottom of the client area that the scrolled content leaves free (buttons).
    virtual int bottomReserve() const { return 0; }
    virtual void paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) = 0;
    virtual bool clickable(QPoint, QSize, int) const { return false; }
    virtual PageAction click(QPoint, QSize, int) { return PageAction::none; }
    // The page's key filter, offered every key press first; true when it took the key.
    virtual bool key(const QKeyEvent&) { return false; }
    // Places the page's own child widgets (the tags list) in the frame.
    virtual void attach(QWidget&, const ThemeColours&) {}
};

class DialogFrame final : public QWidget {
  public:
    DialogFrame(QWidget* owner, const QString& title, QSize size, std::unique_ptr<DialogPage> page,
                const ThemeColours& style);
    ~DialogFrame() override;

    // Shows the window centred over its owner and returns when it is closed. The loop belongs to
    // this window alone: closing another dialog does not end it.
    void exec();
    bool running() const { return loop_ != nullptr; }

    int scroll() const { return scroll_; }
    // Sets the offset, clamped to 0 … content height − visible height.
    void setScroll(int offset);
    int maxScroll() const;
    QRect closeRect() const;
    DialogPage& page() { return *page_; }
    // What the page asked for when it closed the window (switchToKeys from the help page).
    PageAction result() const { return result_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void track(QPoint pos);

    QString title_;
    std::unique_ptr<DialogPage> page_;
    ThemeColours style_;
    int scroll_ = 0;
    QPoint hover_{-1, -1};
    PageAction result_ = PageAction::none;
    QEventLoop* loop_ = nullptr;
};

} // namespace vel
