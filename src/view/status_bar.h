#pragma once
// The status bar along the bottom of the main window: indicator, message, progress or busy
// animation, frame label.

#include "view/shell_style.h"

#include <QRect>
#include <QString>

class QPainter;

namespace vel {

inline constexpr int kStatusHeight = 24; // at 96 DPI
inline constexpr int kStatusTextUnits = 159;
inline constexpr int kBusyTickMs = 60;
inline constexpr int kBusyPhaseStep = 4;

struct StatusState {
    QString message;
    int progress = -1; // -1 none, else 0-100
    bool busy = false;
    int phase = 0; // busy animation, 0-99

    // Longer texts are cut to 159 characters.
    void setMessage(const QString& text) { message = text.left(kStatusTextUnits); }
    // Below 0 means none, above 100 counts as 100.
    void setProgress(int percent) { progress = percent < 0 ? -1 : std::min(percent, 100); }
    void advance() { phase = (phase + kBusyPhaseStep) % 100; }
};

QRect statusBarRect(int clientWidth, int clientHeight, double dpiScale);

void paintStatusBar(QPainter& p, const StatusState& s, const QString& frameLabel, const ShellStyle& style,
                    const QRect& bar, double dpiScale);

} // namespace vel
