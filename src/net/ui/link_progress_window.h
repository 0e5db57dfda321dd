#pragma once
// The link download's progress window ("veldor_dl", 520x130): accent strip with the phase and percent,
// the address, a determinate or moving bar, and Cancel (also Esc), which asks the worker to stop.

#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vel {

class LinkProgressWindow final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 520, kHeight = 130;
    static constexpr int kStripHeight = 38;
    static constexpr int kAnimationMs = 60;
    static constexpr int kAnimationStep = 4;

    LinkProgressWindow(QWidget* parent, const QString& url, const ThemeColours& colours);

    // A progress report of the worker: percent (-1 none) and phase (1 download, 2 resolve, 3 unpack).
    void setProgress(int percent, int phase);
    // The worker has ended: stop the bar, disable Cancel, then run `finished` (the completion step).
    void markDone(const std::function<void()>& finished);

    // The title as painted: the phase's text, with the percent while it is known.
    QString title() const;
    bool determinate() const;
    int animationPosition() const { return position_; }
    QPushButton& cancelButton() { return *cancel_; }

    // The text of a phase: 2 `dlFetching`, 3 `dlExtracting`, else `dlDownloading`.
    static QString phaseText(int phase);

  protected:
    // Another language: the Cancel button is labelled again (the title follows at paint).
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void tick();

    QString url_;
    ThemeColours colours_;
    QPushButton* cancel_;
    QTimer timer_;
    int position_ = 0;
    int percent_ = -1;
    int phase_ = 0;
    bool finished_ = false;
};

} // namespace vel
