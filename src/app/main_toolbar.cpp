#include "app/main_toolbar.h"

#include "ui/toolbar_icons.h"
#include "view/measure_record.h"

namespace vel {
namespace {

ToolbarButton button(int id, const char* label, const char* tooltip, const char* kind, int icon) {
    ToolbarButton b;
    b.id = id;
    b.label = label;
    b.tooltip = tooltip;
    b.icon = icon;
    for (const char* k = kind; *k; ++k) {
        b.menuOnly |= *k == 'M';
        b.arrow |= *k == 'A';
        b.tool |= *k == 'T';
    }
    return b;
}

const ToolbarButton kSeparator{};

} // namespace

const std::vector<ToolbarButton>& mainToolbarButtons() {
    static const std::vector<ToolbarButton> buttons = [] {
        std::vector<ToolbarButton> b = {
            button(41001, "Меню", "Меню — импорт в базу, выход", "MA", iconMenu),
            button(41002, "Открыть", "Открыть — Ctrl+O", "A", iconOpen),
            button(41030, "CD/DVD", "Открыть CD/DVD", "", iconDisc),
            button(41003, "По ссылке", "Загрузка по ссылке — Ctrl+U", "", iconLink),
            button(41004, "PACS", "Поиск в PACS — Ctrl+F", "A", iconPacs),
            button(41005, "Экспорт", "Экспорт — Ctrl+E", "A", iconExport),
            button(41006, "Печать", "Печать — Ctrl+P", "A", iconPrint),
            kSeparator,
            button(41007, "Раскладка", "Раскладка — несколько серий, F4", "A", iconLayout),
            button(41008, "Синхр.", "Синхронизация серий — F5", "A", iconSync),
            button(41009, "Аннотации", "Аннотации — F12", "A", iconAnnotations),
            kSeparator,
            button(41010, "Кадры", "Кадры: сортировка и навигация", "A", iconFrames),
            button(41011, "Окно", "Окно W/L — пресеты 0–7", "AT", iconWindow),
            button(41012, "Сдвиг", "Сдвиг изображения — M", "T", iconPan),
            button(41013, "Масштаб", "Масштаб — Ctrl+0 / Ctrl++", "AT", iconZoom),
            button(41014, "Измерения", "Измерения — длина L", "AT", iconMeasure),
            kSeparator,
            button(41015, "Поворот", "Поворот и отражение", "A", iconRotate),
            button(41016, "Кино", "Кино — Пробел", "", iconCine),
            button(41017, "MPR", "Мультипланарные реконструкции — клавиши 1–3", "A", iconMpr),
            button(41040, "Прицел", "Перекрестие MPR — X", "", iconCrosshair),
            button(41018, "3D", "Объёмный рендеринг — F3", "", icon3d),
            button(41019, "Слияние", "Слияние — Ctrl+Alt+F", "", iconFusion),
            button(41020, "Вычитание", "Вычитание — /", "", iconSubtract),
            kSeparator,
            button(41021, "Справка", "Справка — F1", "MA", iconHelp),
            button(41022, "Экран", "Полноэкранный режим — F", "", iconScreen),
        };
        b.back().rightAligned = true;
        return b;
    }();
    return buttons;
}

int toolbarButtonForTool(int tool) {
    switch (tool) {
    case toolWindowLevel:
        return kToolbarWindow;
    case toolZoom:
        return kToolbarZoom;
    case toolPan:
        return kToolbarPan;
    case toolLength:
    case toolAngle:
    case toolCobb:
    case toolEllipse:
    case toolRect:
    case toolArrow:
    case toolFreehand:
    case toolClosedPolygon:
    case toolOpenPolygon:
    case toolDeviation:
    case toolCursor3d:
        return kToolbarMeasure;
    default:
        return 0;
    }
}

} // namespace vel
