#include "app/selftest_dialogs.h"

#include "app/main_window.h"
#include "app/text_table.h"

#include "view/panes.h"
#include "view/shortcuts_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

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

// Opens the page, runs `inspect` on it while it is shown, then closes it with Esc.
void openAndClose(MainWindow& window, const SelfTestCheck& check, dlg::Kind kind, const char* name,
                  const QString& title, const std::function<void(DialogFrame&)>& inspect = {}) {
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
        if (inspect) inspect(*static_cast<DialogFrame*>(d));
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
    openAndClose(window, check, dlg::Kind::Keys, "keys", uiText("keysTitle2"), [&](DialogFrame& d) {
        // A row waiting for a key takes the first Esc; keys.ini stays as it was.
        QMouseEvent click(QEvent::MouseButtonPress,
                          QPointF(ShortcutsPage::rowRect(0, d.size(), d.scroll()).center()), QPointF(),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &click);
        pressEscape(d);
        check("dialog keys: Esc cancels a pending rebinding first", shownDialog() == &d, "the page closed");
    });
    const DicomImage* image =
        paneImage(window.viewer().view, window.viewer().series, window.viewer().view.activePane);
    openAndClose(window, check, dlg::Kind::Tags, "tags", uiText("tags"), [&](DialogFrame& d) {
        const auto* list = d.findChild<QTreeWidget*>();
        const int rows = list ? list->topLevelItemCount() : -1;
        check("dialog tags: one row per element", rows == (image ? int(image->tags.size()) : 0),
              "rows: " + std::to_string(rows));
    });
}

} // namespace vel
