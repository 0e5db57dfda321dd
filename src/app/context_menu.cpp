#include "app/context_menu.h"

#include "app/commands.h"
#include "app/menus.h"
#include "app/theme.h"
#include "load/text_table.h"
#include "view/panes.h"
#include "view/window_presets.h"

#include <cstdio>

namespace vel {

namespace {

constexpr int kMaskRadii[] = {2, 5, 10, 20};
// The twelve tools of the menu, in its order.
constexpr std::pair<int, const char*> kMenuTools[] = {
    {0, "tBrowse"}, {1, "tWL"},    {2, "tZoom"}, {3, "tPan"},    {4, "tLength"}, {7, "tEllipse"},
    {8, "tRect"},   {5, "tAngle"}, {6, "tCobb"}, {10, "tProbe"}, {9, "tArrow"},  {11, "tFreehand"}};

MenuItem item(int id, const char* key, bool checked = false) {
    return menuCommand(id, lookupText(key), {}, checked);
}

Menu toolsSubmenu(CommandHost& h) {
    Menu m;
    const int tool = h.tool();
    for (const auto& [t, key] : kMenuTools) m.push_back(item(ctx::kToolFirst + t, key, t == tool));
    return m;
}

Menu imageSubmenu(CommandHost& h) {
    return {item(ctx::kImageFirst, "fit"),
            item(ctx::kImageFirst + 1, "invert", h.viewFlag(ViewFlag::paneInverted)),
            item(ctx::kImageFirst + 2, "rotl"),
            item(ctx::kImageFirst + 3, "rotr"),
            item(ctx::kImageFirst + 4, "fliph"),
            item(ctx::kImageFirst + 5, "flipv")};
}

Menu windowSubmenu(CommandHost& h) {
    Menu m;
    const int preset = h.activePreset();
    for (int i = 0; i < kPresetCount; ++i)
        m.push_back(item(ctx::kPresetFirst + i, kWindowPresets[i].nameKey, i == preset));
    return m;
}

Menu layoutSubmenu(CommandHost& h) {
    Menu m;
    for (int i = 0; i < kLayoutCount; ++i)
        m.push_back(menuCommand(ctx::kLayoutFirst + i, kLayoutLabels[i], {}, i == h.layout()));
    return m;
}

Menu themeSubmenu() {
    Menu m;
    for (int t = 0; t < kThemeCount; ++t) m.push_back(menuCommand(cmd::kThemeFirst + t, themeAt(t).name));
    return m;
}

// Item i of the radius entries is marked when the radius lies in (previous radius, its radius].
bool radiusMarked(int index, int radius) {
    if (index == 0) return radius <= kMaskRadii[0];
    return radius > kMaskRadii[index - 1] && radius <= kMaskRadii[index];
}

Menu maskSubmenu(CommandHost& h) {
    const MaskMenuState s = h.maskMenuState();
    Menu m = {item(ctx::kMaskPaint, "maskPaint", s.editMode), item(ctx::kMaskErase, "maskErase", s.eraserOn)};
    for (int i = 0; i < 4; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: %d", lookupText("maskRadius"), kMaskRadii[i]);
        m.push_back(menuCommand(ctx::kMaskRadiusFirst + i, text, {}, radiusMarked(i, s.brushRadius)));
    }
    m.push_back(item(ctx::kMaskFill, "maskFill", s.floodArmed));
    m.push_back(item(ctx::kMaskLoad, "maskLoad"));
    m.push_back(item(ctx::kMaskSave, "maskSave"));
    m.push_back(item(ctx::kMaskOverlay, "maskOverlay", s.showContour));
    m.push_back(item(ctx::kMaskBinary, "maskBinary", s.showBinary));
    m.push_back(item(ctx::kMaskSmart, "maskSmart"));
    m.push_back(item(ctx::kMaskOrder, "maskOrder"));
    return m;
}

Menu languageSubmenu() {
    Menu m;
    for (int i = 0; i < kLanguageCount; ++i)
        m.push_back(menuCommand(cmd::kLanguageFirst + i, languageCodes()[size_t(i)], {}, i == language()));
    return m;
}

bool isMaskItem(int id) { return id >= ctx::kMaskLoad && id <= ctx::kMaskRadiusFirst + 3; }

} // namespace

Menu contextMenu(CommandHost& host) {
    return {menuSubmenu(lookupText("toolsAria"), toolsSubmenu(host)),
            menuSubmenu(lookupText("image"), imageSubmenu(host)),
            menuSubmenu(lookupText("window"), windowSubmenu(host)),
            menuSubmenu(lookupText("layout"), layoutSubmenu(host)),
            menuSubmenu(lookupText("theme"), themeSubmenu()),
            menuSubmenu(lookupText("maskMenu"), maskSubmenu(host)),
            menuCommand(ctx::kCine, lookupText("cineMenu"), {}, host.cineRunning()),
            menuSubmenu(lookupText("langMenu"), languageSubmenu()),
            menuSubmenu(lookupText("derived"),
                        {item(ctx::kDsa, "mDsa"), item(ctx::kFusion, "mFusion"), item(ctx::kTic, "mTic")})};
}

void runContextItem(CommandHost& host, int id) {
    if (id >= ctx::kToolFirst && id < ctx::kToolFirst + kToolCount) {
        runToolMenuItem(host, id);
    } else if (id >= ctx::kImageFirst && id < ctx::kImageFirst + 6) {
        host.imageOp(id - ctx::kImageFirst);
        host.refresh();
    } else if (id >= ctx::kPresetFirst && id < ctx::kPresetFirst + kPresetCount) {
        runToolMenuItem(host, id);
    } else if (id >= ctx::kLayoutFirst && id < ctx::kLayoutFirst + kLayoutCount) {
        runCommand(host, cmd::kLayoutFirst + (id - ctx::kLayoutFirst));
    } else if (id == ctx::kCine) {
        host.toggleCine();
        host.refresh();
    } else if (id == ctx::kFusion && host.seriesCount() < 2) {
        host.showWarning(lookupText("fusion"), lookupText("fusNeed"));
    } else if (id == ctx::kDsa || id == ctx::kFusion || id == ctx::kTic) {
        host.openDerived(id);
    } else if (isMaskItem(id)) {
        host.runMaskItem(id);
        host.refresh();
    } else if ((id >= cmd::kThemeFirst && id < cmd::kThemeFirst + kThemeCount) ||
               (id >= cmd::kLanguageFirst && id < cmd::kLanguageFirst + kLanguageCount)) {
        runCommand(host, id);
    }
}

void showContextMenu(CommandHost& host, ScreenPoint at) {
    const Menu menu = contextMenu(host);
    if (const int chosen = host.popupMenu(menu, at); chosen != 0 && findMenuItem(menu, chosen))
        runContextItem(host, chosen);
}

} // namespace vel
