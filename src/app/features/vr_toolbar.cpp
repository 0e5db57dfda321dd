/*
 * Builds the 3D window's themed toolbar from the window's own slot list. A fixed table gives each
 * slot id its icon and flags, and the slot list supplies labels and tooltips. The button list is
 * built once and cached for the process. Clicks and arrow presses go to the window with the point
 * where a menu should open, and pressed states show either as the active tool or as a toggle.
 */
#include "app/features/vr_toolbar.h"

#include "ui/toolbar.h"
#include "ui/toolbar_icons.h"
#include "volume/ui/vr_menus.h"

#include <QCursor>

#include <map>
#include <string>

namespace vel {
namespace {

// Icon, kind and place of each slot; labels and tooltips come from the slots themselves.
struct SlotLook {
    int icon;
    // The flags are filled by position in the table below, so {icon, false, false, true} sets only
    // tool.
    bool menuOnly = false, arrow = false, tool = false, right = false;
};

const std::map<int, SlotLook>& slotLooks() {
    static const std::map<int, SlotLook> looks = {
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

// The buttons, with their texts kept as UTF-8 for the life of the process.
const std::vector<ToolbarButton>& vrToolbarButtons() {
    // Holds the UTF-8 copies that the buttons' label and tooltip pointers refer to; the reserve
    // below keeps emplace_back from reallocating and moving them.
    static std::vector<std::string> texts;
    static const std::vector<ToolbarButton> buttons = [] {
        const std::vector<vr::ToolbarSlot>& entries = vr::toolbarSlots();
        texts.reserve(entries.size() * 2);
        std::vector<ToolbarButton> out;
        for (const vr::ToolbarSlot& slot : entries) {
            ToolbarButton b;
            b.id = slot.id;
            // A slot with id 0 is pushed with no look, label or icon; any other id must be in
            // slotLooks, since at() throws for an unknown id.
            if (slot.id) {
                const SlotLook& look = slotLooks().at(slot.id);
                b.label = texts.emplace_back(slot.label.toStdString()).c_str();
                b.tooltip = texts.emplace_back(slot.tooltip.toStdString()).c_str();
                b.icon = look.icon;
                b.menuOnly = look.menuOnly;
                b.arrow = look.arrow;
                b.tool = look.tool;
                b.rightAligned = look.right;
            }
            out.push_back(b);
        }
        return out;
    }();
    return buttons;
}

} // namespace

WindowToolbar makeVrToolbar(VrWindow& window) {
    auto* bar = new Toolbar(currentTheme(), vrToolbarButtons());
    bar->onCommand = [&window, bar](int id) {
        const std::optional<QRect> r = bar->buttonRect(id);
        // The button's bottom-left corner puts a menu under it; the cursor position is used when
        // the bar has no rectangle for that id.
        window.toolbarCommand(id, r ? r->bottomLeft() : QCursor::pos());
    };
    bar->onArrow = [&window](int id, QRect r) { window.toolbarArrow(id, r.bottomLeft()); };
    WindowToolbar out;
    out.widget = bar;
    out.height = [bar] { return bar->toolbarHeight(); };
    out.setPressed = [bar](int id, bool on) {
        // For a tool slot only switching on is passed on, as setActiveTool, and switching off is
        // ignored; other slots are set pressed or unpressed directly.
        if (slotLooks().at(id).tool) {
            if (on) bar->setActiveTool(id);
        } else {
            bar->setPressed(id, on);
        }
    };
    return out;
}

} // namespace vel
