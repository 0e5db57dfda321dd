#pragma once
// The small modal analysis window shared by the fusion picker and the time-intensity curve: a
// popup tool window with a header strip, a close mark and Esc, centred over its owner, which is
// disabled while it is open, painted in the theme colours it is given. run() returns when the
// window closes.

#include "ui/theme_colours.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

namespace vel {

class FxWindow : public QWidget {
    Q_OBJECT
  public:
    // The header shows the text table's row `headerKey`, looked up when painted so that it follows
    // the interface language.
    FxWindow(QWidget* owner, QSize client, const QString& windowTitle, const char* headerKey);

    // Shows the window and runs its own event loop until it closes.
    void run();
    void setColours(const ThemeColours& colours) {
        colours_ = colours;
        update();
    }

  signals:
    void closed();

  protected:
    static constexpr int kHeaderLine = 39;

    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    virtual void paintBody(QPainter& p) = 0;
    // A left press that missed the close button.
    virtual void pressAt(QPoint) {}
    QRect closeButton() const { return {width() - 36, 0, 36, kHeaderLine}; }
    static QFont uiFont(int pixelSize, bool bold = false);

    ThemeColours colours_;

  private:
    QWidget* owner_;
    const char* headerKey_;
};

} // namespace vel
