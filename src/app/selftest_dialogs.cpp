#include "app/selftest_dialogs.h"

#include "app/main_window.h"
#include "app/text_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace vel {

namespace {

constexpr int kLookMs = 80;
// A dialog still open this long after the look is closed, so a failing step never hangs the run.
constexpr int kRescueMs = 3000;

QWidget* shownDialog() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("veldor_dlg") && w->isVisible()) found = w;
    return found;
}

void pressEscape(QWidget& w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void openAndClose(MainWindow& window, const SelfTestCheck& check, dlg::Kind kind, const char* name,
                  const QString& title) {
    const std::string step = std::string("dialog ") + name;
    bool shown = false, titled = false;
    // Both timers live in this scope, so neither fires after the dialog has returned.
    QTimer look, rescue;
    look.setSingleShot(true);
    rescue.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* d = shownDialog();
        shown = d != nullptr;
        if (!d) return;
        titled = d->windowTitle() == title;
        pressEscape(*d);
    });
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget* d = shownDialog()) d->close();
    });
    look.start(kLookMs);
    rescue.start(kRescueMs);
    window.showDialog(kind);
    check(step + ": shown", shown, "no veldor_dlg window on screen");
    check(step + ": title", titled, "title differs from " + title.toStdString());
    check(step + ": closed with Esc", shownDialog() == nullptr, "still open after Esc");
}

} // namespace

void runDialogSelfTest(MainWindow& window, const SelfTestCheck& check) {
    openAndClose(window, check, dlg::Kind::About, "about", uiText("about"));
    openAndClose(window, check, dlg::Kind::Help, "help", uiText("help") + QStringLiteral(" — VELDOR"));
    openAndClose(window, check, dlg::Kind::Keys, "keys", uiText("keysTitle2"));
    openAndClose(window, check, dlg::Kind::Tags, "tags", uiText("tags"));
}

} // namespace vel
