/*
 * Holds the fixed theme table and the current theme index, and turns a theme's packed ARGB colours
 * into the QColor set windows paint with. applyTheme is the only writer of the index and version:
 * it range-checks the index, bumps the version, reinstalls the menu style and emits the applied
 * signal, which toolbars follow. The face colour is derived by blending two roles, not read from
 * the table.
 */
#include "ui/theme.h"

#include "ui/menu_style.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

namespace vel {
namespace {

// clang-format off
const std::array<Theme, kThemeCount> kThemes = {{
    {"themeGraphite", 1, false,
     {0xFF15171B, 0xFF0F1013, 0xFF1B1E23, 0x00000000, 0xFF1B1E23, 0xFF23272D, 0xFF2B323B, 0xFFE8EAED, 0xFFA0A7B1,
      0xFF2D3138, 0xFF3AB8D6, 0xFF052029, 0x12FFFFFF, 0x293AB8D6, 0x593AB8D6, 0xFFF2D36B, 0xFFFF9A8A, 0xFF0A0B0D},
     40, 22, 176, 38, 1.7, false, 0},
    {"themeClinic", 2, true,
     {0xFFEEF1F5, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFF2F4F7, 0xFFF7F9FB, 0xFFFFFFFF, 0xFFE8F0FD, 0xFF17202B, 0xFF566170,
      0xFFDCE1E8, 0xFF1D64D8, 0xFFFFFFFF, 0x0F101828, 0xFFE2ECFC, 0xFFB9CFF5, 0xFFF2D36B, 0xFFFF9A8A, 0xFF17202B},
     40, 22, 176, 38, 1.7, true, 1},
    {"themeContrast", 4, false,
     {0xFF000000, 0xFF000000, 0xFF000000, 0x00000000, 0xFF000000, 0xFF0E0E0E, 0xFF1C1A00, 0xFFFFFFFF, 0xFFD0D0D0,
      0xFF4A4A4A, 0xFFFFD400, 0xFF000000, 0x1FFFFFFF, 0xFFFFD400, 0xFFFFD400, 0xFFFFFFFF, 0xFFFFD400, 0xFF0A0B0D},
     40, 22, 176, 44, 2.0, true, 2},
    {"themeMinimal", 7, false,
     {0xFF101010, 0xFF101010, 0xFF101010, 0x00000000, 0xFF101010, 0x00000000, 0xFF1C1C1C, 0xFFEDEDED, 0xFF8F8F8F,
      0xFF232323, 0xFFFFFFFF, 0xFF101010, 0x0FFFFFFF, 0x1AFFFFFF, 0x00000000, 0xFFE6E6E6, 0xFFBDBDBD, 0xFF0A0B0D},
     40, 22, 176, 38, 1.4, false, 2},
    {"themeSurgery", 8, false,
     {0xFF0E1815, 0xFF0A120F, 0xFF111E1A, 0x00000000, 0xFF0F1B17, 0xFF162621, 0xFF1B3A2D, 0xFFE4F2EB, 0xFF94B4A6,
      0xFF223830, 0xFF5AD17A, 0xFF04200D, 0x12FFFFFF, 0x295AD17A, 0x735AD17A, 0xFFE6F7EA, 0xFF8FE0A6, 0xFF0A0B0D},
     48, 25, 196, 52, 1.7, true, 3},
    {"themePaper", 9, true,
     {0xFFF3F0EA, 0xFFFAF8F4, 0xFFFAF8F4, 0xFFEFEAE2, 0xFFF6F3EE, 0xFFFFFFFF, 0xFFFDEADF, 0xFF25201A, 0xFF675E53,
      0xFFE2DBCF, 0xFFC94A16, 0xFFFFFFFF, 0x0F25201A, 0xFFFBE1D3, 0xFFF2B99C, 0xFFF2D36B, 0xFFFF9A8A, 0xFF25201A},
     40, 22, 176, 38, 1.7, true, 1},
    {"themePro", 10, false,
     {0xFF111215, 0xFF0B0C0E, 0xFF16171B, 0x00000000, 0xFF131418, 0xFF1B1C21, 0xFF2A1F1C, 0xFFE9E9EC, 0xFF91939C,
      0xFF25262C, 0xFFFF6B4A, 0xFF2A0903, 0x12FFFFFF, 0x26FF6B4A, 0x73FF6B4A, 0xFFF2D36B, 0xFFFF9A8A, 0xFF0A0B0D},
     32, 18, 150, 34, 1.7, false, 3},
}};
// clang-format on

int g_current = 0;
// Bumped by each applyTheme that passes the range check; unsigned, so it wraps rather than
// overflowing.
unsigned g_version = 0;

// Mixes one 8-bit channel at bit offset shift: base 0x20, over 0xFF and alpha 0.5 give 32·0.5 +
// 255·0.5 = 143.5, which lround makes 144 before it is shifted back into place.
uint32_t blendChannel(uint32_t base, uint32_t over, double alpha, int shift) {
    const double b = (base >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    return uint32_t(std::lround(b * (1.0 - alpha) + o * alpha)) << shift;
}

} // namespace

// Out-of-range indices fall back to theme 0; the reference points into a namespace-level array, so
// it stays valid for the program's life.
const Theme& themeAt(int index) { return kThemes[index >= 0 && index < kThemeCount ? index : 0]; }

ThemeColours themeColours(const Theme& t) {
    ThemeColours c;
    c.window = roleColor(t, cWindow);
    c.status = roleColor(t, cStatus);
    c.toolbar = roleColor(t, cToolbar);
    c.panel = roleColor(t, cPanel);
    c.card = roleColor(t, cCard);
    c.activeCard = roleColor(t, cActiveCard);
    c.text = roleColor(t, cText);
    c.dimText = roleColor(t, cDimText);
    c.border = roleColor(t, cBorder);
    c.accent = roleColor(t, cAccent);
    c.onAccent = roleColor(t, cOnAccent);
    // face is the only field not taken straight from a role; cToolbarEdge, cPressedFill,
    // cPressedOutline and cShadow are not carried over.
    c.face = qcolor(controlFace(t));
    c.hover = roleColor(t, cHover);
    c.overlayText = roleColor(t, cOverlayText);
    c.measure = roleColor(t, cMeasure);
    return c;
}

uint32_t controlFace(const Theme& t) {
    const uint32_t base = t.c[cPanel], over = t.c[cHover];
    // The hover colour's own alpha byte is the blend weight: 0 leaves the panel colour, 255 gives
    // the hover colour; the result is forced opaque.
    const double alpha = (over >> 24) / 255.0;
    return 0xFF000000u | blendChannel(base, over, alpha, 16) | blendChannel(base, over, alpha, 8) |
           blendChannel(base, over, alpha, 0);
}

int currentThemeIndex() { return g_current; }
// Indexes without a check because g_current only ever holds 0 or an index applyTheme accepted.
const Theme& currentTheme() { return kThemes[g_current]; }
unsigned themeVersion() { return g_version; }

bool desktopIsLight() {
    if (!qGuiApp) return true;
    // A window colour whose lightness is at or above 128, the midpoint of its 0–255 range, counts
    // as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
}

void applyTheme(int index) {
    // An index outside the table changes nothing: no version bump and no signal.
    if (index < 0 || index >= kThemeCount) return;
    g_current = index;
    ++g_version;
    // The menu style is a widget style, so it is installed only when the instance is a
    // QApplication, not a bare QGuiApplication or QCoreApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) installMenuStyle();
    // Emitted after the index and version change, so receivers calling currentTheme or
    // themeVersion see the new theme.
    emit themeNotifier().applied(index);
}

void applyWindowFrame(QWidget*) {}

ThemeNotifier& themeNotifier() {
    static ThemeNotifier notifier;
    return notifier;
}

} // namespace vel
