#include "app/features/window_toolbars.h"

#include "ui/toolbar.h"
#include "ui/toolbar_icons.h"
#include "volume/ui/mpr_menus.h"
#include "volume/ui/vr_menus.h"

#include <QCursor>

#include <map>
#include <string>

namespace vel {
namespace {

// Icon, kind and place of each slot; labels and tooltips come from the window's own slots.
struct SlotLook {
    int icon;
    bool menuOnly = false, arrow = false, tool = false, right = false;
};

using SlotLooks = std::map<int, SlotLook>;

const SlotLooks& vrLooks() {
    static const SlotLooks looks = {
        {vr::kViewsButton, {icon3d, true}},
        {vr::kSaveButton, {iconExport, false, true}},
        {vr::kPrintButton, {iconPrint}},
        {vr::kOverlayButton, {iconAnnotations}},
        {vr::kRotateButton, {iconRotate, false, false, true}},
        {vr::kPanButton, {iconPan, false, false, true}},
        {vr::kZoomButton, {iconZoom, false, false, true}},
        {vr::kMeasureButton, {iconMeasure, false, false, true}},
        {vr::kWindowButton, {iconWindow, true}},
        {vr::kPresetsButton, {iconLayout, true}},
        {vr::kSettingsButton, {iconMenu, true}},
        {vr::kSnapshotsButton, {iconFrames, false, true}},
        {vr::kOrbitButton, {iconCine}},
        {vr::kCfdButton, {iconFusion}},
        {vr::kScreenButton, {iconScreen, false, false, false, true}},
    };
    return looks;
}

const SlotLooks& mprLooks() {
    static const SlotLooks looks = {
        {mpr::kMenuButton, {iconMenu, true}},
        {mpr::kExportButton, {iconExport, true}},
        {mpr::kPrintButton, {iconPrint}},
        {mpr::kWindowButton, {iconWindow, true}},
        {mpr::kMeasureButton, {iconMeasure, true}},
        {mpr::kSegmentButton, {iconEraser, true}},
        {mpr::kScreenButton, {iconScreen, false, false, false, true}},
    };
    return looks;
}

// One slot's button; `texts` keeps its UTF-8 texts for the life of the process.
ToolbarButton themedButton(int id, const std::string& label, const std::string& tooltip, const SlotLooks& looks,
                           std::vector<std::string>& texts) {
    ToolbarButton b;
    b.id = id;
    if (!id) return b;
    const SlotLook& look = looks.at(id);
    b.label = texts.emplace_back(label).c_str();
    b.tooltip = texts.emplace_back(tooltip).c_str();
    b.icon = look.icon;
    b.menuOnly = look.menuOnly;
    b.arrow = look.arrow;
    b.tool = look.tool;
    b.rightAligned = look.right;
    return b;
}

template <class Slot, class Text>
std::vector<ToolbarButton> themedButtons(const std::vector<Slot>& entries, const SlotLooks& looks, Text utf8,
                                         std::vector<std::string>& texts) {
    texts.reserve(entries.size() * 2); // the buttons point into these strings: no reallocation
    std::vector<ToolbarButton> out;
    for (const Slot& slot : entries)
        out.push_back(themedButton(slot.id, utf8(slot.label), utf8(slot.tooltip), looks, texts));
    return out;
}

const std::vector<ToolbarButton>& vrButtons() {
    static std::vector<std::string> texts;
    static const std::vector<ToolbarButton> buttons = themedButtons(
        vr::toolbarSlots(), vrLooks(), [](const QString& s) { return s.toStdString(); }, texts);
    return buttons;
}

const std::vector<ToolbarButton>& mprButtons() {
    static std::vector<std::string> texts;
    static const std::vector<ToolbarButton> buttons = themedButtons(
        mpr::toolbarSlots(), mprLooks(), [](const char* s) { return std::string(s); }, texts);
    return buttons;
}

// The toolbar widget for a window: a click reports the slot with where its menu opens, the arrow part
// with its own; a tool slot shows pressed as the window's current tool, the others as switched on.
template <class Window>
WindowToolbar themedToolbar(Window& window, const std::vector<ToolbarButton>& buttons, const SlotLooks& looks) {
    auto* bar = new Toolbar(currentTheme(), buttons);
    bar->onCommand = [&window, bar](int id) {
        const std::optional<QRect> r = bar->buttonRect(id);
        window.toolbarCommand(id, r ? r->bottomLeft() : QCursor::pos());
    };
    // A drop-down slot reports its menu through the arrow; the window opens it from the slot.
    bar->onArrow = [&window](int id, QRect r) { window.toolbarCommand(id, r.bottomLeft()); };
    WindowToolbar out;
    out.widget = bar;
    out.height = [bar] { return bar->toolbarHeight(); };
    out.setPressed = [bar, &looks](int id, bool on) {
        if (looks.at(id).tool) {
            if (on) bar->setActiveTool(id);
        } else {
            bar->setPressed(id, on);
        }
    };
    return out;
}

} // namespace

WindowToolbar makeVrToolbar(VrWindow& window) {
    WindowToolbar out = themedToolbar(window, vrButtons(), vrLooks());
    static_cast<Toolbar*>(out.widget)->onArrow = [&window](int id, QRect r) { window.toolbarArrow(id, r.bottomLeft()); };
    return out;
}

WindowToolbar makeMprToolbar(MprWindow& window) { return themedToolbar(window, mprButtons(), mprLooks()); }

} // namespace vel
