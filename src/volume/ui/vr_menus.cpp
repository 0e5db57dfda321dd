#include "volume/ui/vr_menus.h"

#include "load/text_table.h"
#include "ui/toolbar_icons.h"
#include "volume/transfer_function.h"
#include "volume/vr_camera.h"
#include "volume/vr_render.h"

namespace vel::vr {
namespace {

Menu presetItems(const CommandTable& t, int first, int last) {
    Menu out;
    for (int i = first; i <= last; ++i) out.push_back(rowItem(t, kPresetFirst + i));
    return out;
}

Menu settingsMenu(const CommandTable& t) {
    Menu region, iso;
    for (int m = 0; m < kRegionModes; ++m) region.push_back(rowItem(t, kRegionFirst + m));
    for (int i = 0; i < 3; ++i) iso.push_back(rowItem(t, kIsoFirst + i));
    return {rowItem(t, kGpu),
            rowItem(t, kQuality),
            rowItem(t, kSliceOn, "V"),
            rowItem(t, kRegionLabel),
            menuSubmenu(lookupText("vrRegion"), std::move(region)),
            rowItem(t, kIsoLabel),
            menuSubmenu(lookupText("vrIsoSurface"), std::move(iso))};
}

Menu snapshotsMenu(const CommandTable& t) {
    return {rowItem(t, kSnapTake, "K"),       rowItem(t, kSnapNext, "]"),
            rowItem(t, kSnapPrevious, "["),   menuSeparator(),
            rowItem(t, kSnapLoad, "Ctrl+F3"), rowItem(t, kSnapSave, "Shift+F3")};
}

} // namespace

const std::vector<ToolbarButton>& toolbarButtons() {
    // id, label, tooltip, menu only, arrow, tool, icon, right-aligned
    static const std::vector<ToolbarButton> all = {
        {kViewsButton, "Виды", "Стандартные виды — 1…6", true, false, false, icon3d},
        {kSaveButton, "Сохранить", "Сохранить PNG текущего вида", false, true, false, iconExport},
        {kPrintButton, "Печать", "Печать", false, false, false, iconPrint},
        {},
        {kOverlayButton, "Аннотации", "Аннотации — F12", false, false, false, iconAnnotations},
        {},
        {kRotateButton, "Вращение", "Вращение — R", false, false, true, iconRotate},
        {kPanButton, "Панорама", "Панорама — M", false, false, true, iconPan},
        {kZoomButton, "Масштаб", "Масштаб", false, false, true, iconZoom},
        {kMeasureButton, "Измерение", "Измерение — два клика", false, false, true, iconMeasure},
        {},
        {kWindowButton, "Окно", "Окно W/L", true, false, false, iconWindow},
        {kPresetsButton, "Пресеты", "Пресеты рендеринга", true, false, false, iconLayout},
        {kSettingsButton, "Настройки", "Настройки рендеринга", true, false, false, iconMenu},
        {},
        {kSnapshotsButton, "Снимки", "Снимки 3D — F3, снимок K", false, true, false, iconFrames},
        {},
        {kOrbitButton, "Облёт", "Автовращение 360° — N", false, false, false, iconCine},
        {kCfdButton, "viz", "viz-пакет CFD (облёт) — B", false, false, false, iconFusion},
        {kScreenButton, "Экран", "Полноэкранный режим — F", false, false, false, iconScreen, true},
    };
    return all;
}

Menu toolbarMenu(const CommandTable& t, int buttonId) {
    switch (buttonId) {
    case kViewsButton: {
        Menu out;
        static const char* const kKeys[] = {"1", "2", "3", "4", "5", "6"};
        for (int v = 0; v < kStandardViewCount; ++v) out.push_back(rowItem(t, kViewFirst + v, kKeys[v]));
        return out;
    }
    case kSaveButton:
        return {rowItem(t, kSavePng)};
    case kWindowButton: {
        Menu out = presetItems(t, 3, 9);
        out.insert(out.begin(), menuSeparator());
        return out;
    }
    case kPresetsButton:
        return presetItems(t, 0, kRenderPresetCount - 1);
    case kSettingsButton:
        return settingsMenu(t);
    case kSnapshotsButton:
        return snapshotsMenu(t);
    default:
        return {};
    }
}

} // namespace vel::vr
