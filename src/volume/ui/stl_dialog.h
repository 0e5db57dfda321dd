#pragma once
// "veldor_stl": the threshold export of a series as an STL surface, with four Hounsfield presets
// and a typed threshold.

#include "dicom/series.h"
#include "ui/theme_colours.h"
#include "ui/window_prompts.h"

#include <QDialog>
#include <QRect>

class QLineEdit;

namespace vel {

class StlDialog final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWidth = 400, kHeight = 264;

    StlDialog(QWidget* owner, const Series& series, const ThemeColours& colours, WindowPrompts& prompts);

    void choosePreset(int index);
    int preset() const { return preset_; }
    QLineEdit& thresholdEdit() { return *edit_; }
    // The typed threshold when plausible, else the chosen preset's.
    float threshold() const;
    QString statusLine() const { return status_; }
    // The export button: save dialog, surface, file; closes the dialog on success.
    void exportNow();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    QRect presetRect(int index) const;
    QRect goRect() const;
    QRect cancelRect() const;
    QRect closeRect() const;
    void paintButton(QPainter& p, const QRect& r, const QString& text, bool selected, bool hot) const;
    void fail(WindowPrompts::Icon icon, const QString& text);

    const Series& series_;
    ThemeColours colours_;
    WindowPrompts& prompts_;
    QLineEdit* edit_ = nullptr;
    int preset_ = 0;
    QPoint hover_{-1, -1};
    QString status_;
};

// Checks the series (two or more images of one size), then runs the dialog modally.
void openStlDialog(QWidget* owner, const Series& series, const ThemeColours& colours, WindowPrompts& prompts);

} // namespace vel
