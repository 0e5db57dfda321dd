/*
 * Sends a LanguageChange event synchronously to each top-level widget that exists at the time of
 * the call.
 */
#include "ui/language_change.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vel {

void announceLanguageChange() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QEvent e(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace vel
