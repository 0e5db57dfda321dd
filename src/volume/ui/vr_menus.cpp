#include "volume/ui/vr_menus.h"

#include "ui/toolbar_icons.h"
#include "volume/transfer_function.h"

namespace vel::vr {
namespace {

const char* const kViewNames[] = {"Антериорний\t1", "Задний\t2", "Слева\t3",
                                  "Справа\t4",      "Сверху\t5", "Снизу\t6"};
const char* const kRegionNames[] = {"Выкл", "Только регион", "Регион цветом"};
const char* const kIsoNames[] = {"Кость 300 HU", "Мышца 50 HU", "Кожа -200 HU"};

MenuEntry item(int id, const QString& text, bool checked = false, bool enabled = true) {
    MenuEntry e;
    e.id = id;
    e.text = text;
    e.checked = checked;
    e.enabled = enabled;
    return e;
}

std::vector<MenuEntry> presetItems(int first, int last, int current) {
    std::vector<MenuEntry> out;
    for (int i = first; i <= last; ++i)
        out.push_back(item(kPresetFirst + i, QString::fromUtf8(presetName(i)), i == current));
    return out;
}

std::vector<MenuEntry> settingsItems(const MenuState& s) {
    std::vector<MenuEntry> out{item(kGpu, QStringLiteral("GPU"), s.gpu, false),
                               item(kQuality, QStringLiteral("Качество и палитра…")),
                               item(kSliceOn, QStringLiteral("Срез 2D на 3D"), s.sliceOn),
                               item(kRegionLabel, QStringLiteral("Регион VR"), s.regionMode != 0, false)};
    MenuEntry region = item(0, QStringLiteral("Регион"));
    for (int m = 0; m < 3; ++m)
        region.submenu.push_back(item(kRegionFirst + m, kRegionNames[m], m == s.regionMode));
    out.push_back(region);
    out.push_back(item(kIsoLabel, QStringLiteral("Изозначение"), true, false));
    MenuEntry iso = item(0, QStringLiteral("Изоповерхность"));
    for (int i = 0; i < 3; ++i) iso.submenu.push_back(item(kIsoFirst + i, kIsoNames[i], i == s.isoIndex));
    out.push_back(iso);
    return out;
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

std::vector<MenuEntry> menuEntries(int buttonId, const MenuState& s) {
    switch (buttonId) {
    case kViewsButton: {
        std::vector<MenuEntry> out;
        for (int v = 0; v < 6; ++v) out.push_back(item(kViewFirst + v, kViewNames[v], v == s.view));
        return out;
    }
    case kSaveButton:
        return {item(kSavePng, QStringLiteral("PNG текущего вида…"))};
    case kWindowButton: {
        std::vector<MenuEntry> out = presetItems(3, 9, s.preset);
        out.front().separatorBefore = true;
        return out;
    }
    case kPresetsButton:
        return presetItems(0, kRenderPresetCount - 1, s.preset);
    case kSettingsButton:
        return settingsItems(s);
    case kSnapshotsButton: {
        std::vector<MenuEntry> out{
            item(kSnapTake, QStringLiteral("Сделать снимок\tK")),
            item(kSnapNext, QStringLiteral("Далее\t]"), false, s.snapshots),
            item(kSnapPrevious, QStringLiteral("Предыдущий\t["), false, s.snapshots),
            item(kSnapLoad, QStringLiteral("Загрузить\tCtrl+F3")),
            item(kSnapSave, QStringLiteral("Сохранить\tShift+F3"), false, s.snapshots)};
        out[3].separatorBefore = true;
        return out;
    }
    default:
        return {};
    }
}

} // namespace vel::vr
