#pragma once
// The seven built-in colour themes, the current theme and how a theme is applied; the theme the user
// chose is stored by app/settings.h.

#include "ui/theme_colours.h"

#include <QColor>
#include <QObject>

#include <array>
#include <cstdint>

class QWidget;

namespace vel {

inline constexpr int kThemeCount = 7;

// One fixed theme: colours c0…c17 as 0xAARRGGBB, then the sizes of the shell's controls
// in pixels at 96 DPI (Qt's logical pixels).
struct Theme {
    const char* nameKey; // text table key of the name shown in the theme menus
    int id;
    bool light;
    std::array<uint32_t, 18> c;
    int iconButton;     // icon button size
    int iconWithLabels; // icon size (also the icon size of a labelled toolbar)
    int panelWidth;     // series panel width
    int sliderWidth;
    double iconStroke;
    bool labelled; // toolbar with labels under the icons
    int sliderStyle;
};

// Colour roles, by their index in Theme::c.
enum ThemeRole : int {
    cWindow = 0,
    cStatus = 1,
    cToolbar = 2,
    cToolbarEdge = 3,
    cPanel = 4,
    cCard = 5,
    cActiveCard = 6,
    cText = 7,
    cDimText = 8,
    cBorder = 9,
    cAccent = 10,
    cOnAccent = 11,
    cHover = 12,
    cPressedFill = 13,
    cPressedOutline = 14,
    cOverlayText = 15,
    cMeasure = 16,
    cShadow = 17,
};

// The theme at `index`; theme 0 for an index outside 0…6.
const Theme& themeAt(int index);

inline QColor qcolor(uint32_t argb) { return QColor::fromRgba(argb); }
inline QColor roleColor(const Theme& t, ThemeRole role) { return qcolor(t.c[role]); }

// The colours every window paints with, from the theme: the one place a theme becomes window colours.
ThemeColours themeColours(const Theme& t);

// c4 blended with c12 by c12's alpha: the face of edit boxes and of the hot menu item.
uint32_t controlFace(const Theme& t);

int currentThemeIndex();
const Theme& currentTheme();
// Increases on every applyTheme; holders of theme-derived fonts and brushes compare it.
unsigned themeVersion();

// Whether the desktop's colour scheme is light, judged from the application palette Qt starts with;
// light when no application exists yet.
bool desktopIsLight();

// Sets the current theme (other indices are ignored), draws pop-up menus in it and tells the
// controls and windows (themeNotifier().applied).
void applyTheme(int index);

// Frame colours of a top-level window. The X11 window manager draws the frames itself, so
// this does nothing there.
void applyWindowFrame(QWidget* window);

// Tells the controls and windows about theme changes.
class ThemeNotifier : public QObject {
    Q_OBJECT
  signals:
    void applied(int index);
};
ThemeNotifier& themeNotifier();

} // namespace vel
