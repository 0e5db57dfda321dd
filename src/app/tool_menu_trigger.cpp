/*
 * Opens the small tool menus by filtering the toolbar's context-menu events. The filter finds
 * which of four tool buttons holds the click point and opens that button's menu group just below
 * it. Being a child of the toolbar, it is deleted together with it.
 */
#include "app/tool_menu_trigger.h"

#include "app/commands.h"
#include "app/menus.h"
#include "ui/toolbar.h"

#include <QContextMenuEvent>

namespace vel {

namespace {

class ToolMenuFilter : public QObject {
  public:
    ToolMenuFilter(Toolbar& toolbar, Dispatcher d) : QObject(&toolbar), toolbar_(toolbar), d_(d) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        // Events of other objects and other types pass on untouched.
        if (watched != &toolbar_ || e->type() != QEvent::ContextMenu) return false;
        const QPoint global = static_cast<QContextMenuEvent*>(e)->globalPos();
        for (int id : {cmd::kWindow, cmd::kPan, cmd::kZoom, cmd::kMeasure}) {
            // The rectangle is compared with globalPos, so buttonRect gives screen coordinates.
            const auto rect = toolbar_.buttonRect(id);
            if (!rect || !rect->contains(global)) continue;
            // The menu's top-left corner is the button's left edge, one pixel below its bottom.
            showToolMenu(d_, toolMenuGroupOfButton(id), {rect->left(), rect->bottom() + 1});
            // Returning true consumes the event, so the toolbar does not handle the right click
            // again.
            return true;
        }
        // A right click outside these four buttons goes on to the toolbar.
        return false;
    }

  private:
    Toolbar& toolbar_;
    Dispatcher d_;
};

} // namespace

int toolMenuGroupOfButton(int buttonId) {
    switch (buttonId) {
    case cmd::kWindow:
        return kToolMenuPresets;
    case cmd::kPan:
    case cmd::kZoom:
        return kToolMenuBrowse;
    case cmd::kMeasure:
        return kToolMenuMeasure;
    default:
        return -1;
    }
}

void installToolMenus(Toolbar& toolbar, Dispatcher d) {
    // The filter is parented to the toolbar, which owns and deletes it.
    toolbar.installEventFilter(new ToolMenuFilter(toolbar, d));
}

} // namespace vel
