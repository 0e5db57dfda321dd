#include "volume/ui/mpr_menus.h"

#include "load/text_table.h"
#include "ui/toolbar_icons.h"
#include "ui/window_presets.h"

namespace vel::mpr {
namespace {

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

constexpr const char* kToolKeys[kMprToolCount] = {"tLength", "tAngle", "tEllipse", "tRect", "tProbe"};
constexpr const char* kRadiusKeys[4] = {"segR2", "segR5", "segR10", "segR20"};

std::vector<MenuEntry> exportEntries(const MenuState& s) {
    return {{kExportPng, text("exportJpeg")},
            {kCopy, text("copyClip")},
            {kExportStl, text("stl"), false, s.thresholdExport, true}};
}

std::vector<MenuEntry> windowEntries(const MenuState& s) {
    std::vector<MenuEntry> out;
    for (int i = 0; i < kPresetCount; ++i)
        out.push_back(
            {kPresetFirst + i, text(kWindowPresets[i].nameKey), kWindowPresets[i].center == s.windowCenter});
    return out;
}

std::vector<MenuEntry> measureEntries(const MenuState& s) {
    std::vector<MenuEntry> out;
    for (int i = 0; i < kMprToolCount; ++i)
        out.push_back({kToolFirst + i, text(kToolKeys[i]), s.measureOn && int(s.tool) == i});
    out.push_back({kMeasureOff, text("mprMeasureOff"), false, true, true});
    return out;
}

std::vector<MenuEntry> segmentEntries(const MenuState& s) {
    std::vector<MenuEntry> out = {
        {kBrush, text("segBrush"), s.brush.brushOn && !s.brush.eraserOn},
        {kEraser, text("segErase"), s.brush.brushOn && s.brush.eraserOn},
    };
    for (int i = 0; i < 4; ++i)
        out.push_back(
            {kRadiusFirst + i, text(kRadiusKeys[i]), s.brush.brushRadius == kRadii[i], true, i == 0});
    out.push_back({kFillSoft, text("segFillSoft"), false, true, true});
    out.push_back({kFillBone, text("segFillBone")});
    out.push_back({kFillWindow, text("segFillWin")});
    out.push_back({kClear, text("segClear")});
    out.push_back({kRegionStl, text("segStlExp"), false, true, true});
    out.push_back({kLoadNifti, QStringLiteral("Загрузить маску (NIfTI)…"), false, true, true});
    out.push_back({kSaveNifti, QStringLiteral("Сохранить маску (NIfTI)…")});
    return out;
}

} // namespace

const std::vector<ToolbarButton>& toolbarButtons() {
    // id, label, tooltip, menu only, arrow, tool, icon, right-aligned
    static const std::vector<ToolbarButton> table = {
        {kMenuButton, "Меню", "Выход", true, false, false, iconMenu},
        {kExportButton, "Экспорт", "Сохранить PNG / копировать", true, false, false, iconExport},
        {kPrintButton, "Печать", "Печать", false, false, false, iconPrint},
        {},
        {kWindowButton, "Окно", "Окно W/L — пресеты", true, false, false, iconWindow},
        {kMeasureButton, "Измерения", "Длина, угол, площадь, проба", true, false, false, iconMeasure},
        {kSegmentButton, "Сегмент", "Кисть B, ластик E, радиус +−, заливка F", true, false, false,
         iconEraser},
        {kScreenButton, "Экран", "Полноэкранный режим", false, false, false, iconScreen, true},
    };
    return table;
}

std::vector<MenuEntry> menuEntries(int buttonId, const MenuState& state) {
    switch (buttonId) {
    case kMenuButton:
        return {{kExit, text("exitApp")}};
    case kExportButton:
        return exportEntries(state);
    case kWindowButton:
        return windowEntries(state);
    case kMeasureButton:
        return measureEntries(state);
    case kSegmentButton:
        return segmentEntries(state);
    default:
        return {};
    }
}

} // namespace vel::mpr
