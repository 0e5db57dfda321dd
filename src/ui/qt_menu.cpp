/*
 * Turns a Menu description into a QMenu, runs it at a screen point and maps the triggered action
 * back to its item identifier through the action's data.
 */
#include "ui/qt_menu.h"

#include <QAction>
#include <QMenu>

namespace vel {

namespace {

void addItems(QMenu& menu, const Menu& items) {
    for (const MenuItem& m : items) {
        switch (m.kind) {
        case MenuItem::Kind::separator:
            menu.addSeparator();
            break;
        case MenuItem::Kind::submenu:
            addItems(*menu.addMenu(QString::fromStdString(m.text)), m.items);
            break;
        case MenuItem::Kind::command: {
            QString text = QString::fromStdString(m.text);
            // Qt shows the text after a tab in the menu's shortcut column.
            if (!m.shortcut.empty()) text += QLatin1Char('\t') + QString::fromStdString(m.shortcut);
            QAction* a = menu.addAction(text);
            a->setData(m.id);
            // Only checked items become checkable, so an unchecked item shows no check square at
            // all.
            a->setCheckable(m.checked);
            a->setChecked(m.checked);
            a->setEnabled(m.enabled);
            break;
        }
        }
    }
}

} // namespace

int showMenuItems(const Menu& menu, QPoint screenPos, QWidget* parent) {
    QMenu qmenu(parent);
    addItems(qmenu, menu);
    const QAction* chosen = qmenu.exec(screenPos);
    // A dismissed menu yields no action and so 0, which an item with identifier 0 cannot be told
    // apart from.
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace vel
