#pragma once
// The quality and palette window ("veldor_vrset", 520 x 460): the rendering quality and the custom
// palette — five sliders, thirteen base buttons, reset, load, save, done. A modal tool window over
// the 3D window; closing it other than by Done or Enter restores what it opened with.

#include "ui/theme_colours.h"
#include "ui/window_prompts.h"
#include "volume/transfer_function.h"

#include <QDialog>

#include <functional>

namespace vel {

class VrSettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWidth = 520, kHeight = 460;
    enum Slider { kStep, kLo, kHi, kAlpha, kBright, kSliders };

    // `changed` runs after every change of the settings (the owner re-uploads the table, repaints).
    VrSettingsDialog(RenderSettings& settings, WindowPrompts& prompts, const ThemeColours& colours,
                     std::function<void()> changed, QWidget* parent);

    // Where things are, for the mouse and the tests.
    QRect trackRect(Slider s) const;
    QRect baseButton(int k) const;
    QRect resetButton() const;
    QRect loadButton() const;
    QRect saveButton() const;
    QRect doneButton() const;
    QRect closeBox() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void reject() override;

  private:
    void setFromTrack(Slider s, int x);
    float value(Slider s) const;
    void changedSettings();
    void resetWindow();
    void loadFile();
    void saveFile();

    RenderSettings& settings_;
    const RenderSettings saved_;
    WindowPrompts& prompts_;
    ThemeColours colours_;
    std::function<void()> changed_;
    int dragging_ = -1;
    QPoint hover_{-1, -1};
};

} // namespace vel
