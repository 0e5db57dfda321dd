/*
 * Runs the shell scenarios: every toolbar menu and the context menu must have text on each item,
 * dismissing the layout menu must change nothing, and every theme, every language and a rebound
 * key are applied through the dispatcher. Each scenario reads what it will change first and
 * restores it at the end: the layout, the theme and language along with their veldor.ini entries,
 * the key binding and the tool. The file also provides settleEvents and paneShowsImage, which the
 * other self-tests use to let the window paint and to tell whether a pane shows an image.
 */
#include "app/selftest_shell.h"

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/key_bindings.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/settings.h"
#include "app/virtual_keys.h"
#include "load/ini_file.h"
#include "load/text_table.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace vel {

namespace {

constexpr int kMenuButtons[] = {cmd::kMenu,   cmd::kOpen,    cmd::kPacs,        cmd::kExport, cmd::kPrint,
                                cmd::kLayout, cmd::kSync,    cmd::kAnnotations, cmd::kFrames, cmd::kWindow,
                                cmd::kZoom,   cmd::kMeasure, cmd::kRotate,      cmd::kMpr,    cmd::kHelp};
// A pop-up shown by the scenarios is closed after this long, as a user dismissing it.
constexpr int kDismissMs = 150;
// Stands for a key missing from veldor.ini; no real value looks like it.
constexpr std::string_view kAbsent = "\x01"
                                     "absent";

// Recurses into submenus; only command and submenu items are tested, and an empty menu passes,
// which is why menus() also requires a non-empty menu.
bool itemsFilled(const Menu& menu) {
    for (const MenuItem& m : menu) {
        if (m.kind == MenuItem::Kind::command && m.text.empty()) return false;
        if (m.kind == MenuItem::Kind::submenu && (m.text.empty() || !itemsFilled(m.items))) return false;
    }
    return true;
}

// A `ui` value of veldor.ini as it was, nothing when the key was absent.
std::optional<std::string> storedUiSetting(std::string_view key) {
    // Reading the kAbsent default back means the key was missing from the file.
    const std::string value = iniRead(settingsFile(), "ui", key, kAbsent, kAbsent.size() + 16);
    return value == kAbsent ? std::nullopt : std::optional<std::string>(value);
}

// A key that was absent is deleted instead of written, so no entry is left behind that was not
// there before.
void restoreUiSetting(std::string_view key, const std::optional<std::string>& value) {
    if (value)
        writeUiSetting(key, *value);
    else
        iniDeleteKey(settingsFile(), "ui", key);
}

void dismissPopupSoon() {
    // The timer is set before the menu is shown, so it is already pending while the popup is open;
    // closing the popup acts as a dismissal without a choice.
    QTimer::singleShot(kDismissMs, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
}

void menus(MainWindow& w, const SelfTestCheck& check) {
    const Dispatcher d = w.dispatcher();
    for (int button : kMenuButtons) {
        const Menu menu = toolbarMenu(d.table, button);
        check("menu " + std::to_string(button) + ": items", !menu.empty() && itemsFilled(menu), "empty text");
    }
    check("context menu: items", itemsFilled(contextMenu(d.table)), "empty text");
    // A reference to the live layout, so later checks see each change; `layout` holds the value
    // from before.
    const int& current = w.viewer().view.layout;
    const int layout = current;
    dismissPopupSoon();
    showMenu(d, cmd::kLayout, w.buttonMenuPoint(cmd::kLayout));
    check("menu: dismissed layout menu changes nothing", current == layout, "layout changed");
    runCommand(d, ctx::kLayoutFirst + 3);
    check("context menu: 2×3 layout", current == 3, "layout " + std::to_string(current));
    // Puts the original layout back through the toolbar's layout command.
    runCommand(d, cmd::kLayoutFirst + layout);
}

void themes(const Dispatcher& h, const SelfTestCheck& check) {
    const int original = currentThemeIndex();
    // Read before the loop, while veldor.ini still holds the user's value.
    const auto stored = storedUiSetting("theme");
    for (int t = 0; t < kThemeCount; ++t) {
        runCommand(h, cmd::kThemeFirst + t);
        check(std::string("theme ") + themeAt(t).nameKey, currentThemeIndex() == t, "not applied");
    }
    // Restoring the ini value last leaves the file as it was even if choosing the theme writes to
    // it.
    chooseTheme(original);
    restoreUiSetting("theme", stored);
}

void languages(MainWindow& w, const SelfTestCheck& check) {
    const int original = language();
    const auto stored = storedUiSetting("lang");
    for (int i = 0; i < kLanguageCount; ++i) {
        runCommand(w.dispatcher(), cmd::kLanguageFirst + i);
        const std::string code = languageCodes()[size_t(i)];
        // A language passes only when it is selected and the "open" text looks up to a non-empty
        // string.
        check("language " + code, language() == i && *lookupText("open") != '\0', "not selected");
    }
    selectLanguage(original);
    restoreUiSetting("lang", stored);
    w.update();
}

void keyBindings(MainWindow& w, const SelfTestCheck& check) {
    int row = 0;
    while (std::string_view(keyCommands()[size_t(row)].name) != "tool:zoom") ++row;
    const KeyBinding before = boundKey(row);
    const int& current = w.viewer().view.tool;
    const int tool = current;
    const Dispatcher d = w.dispatcher();
    // Rebinds the zoom tool to K with Ctrl; the check expects tool 2 afterwards.
    setKeyBinding(row, 'K', true);
    handleKeyDown(d, {'K', true, false, false});
    check("keys: rebound tool:zoom to Ctrl+K", current == 2, "tool " + std::to_string(current));
    // Tool 0 first, so the Z press can show whether the old key still selects zoom.
    w.setTool(0);
    handleKeyDown(d, {'Z', false, false, false});
    check("keys: Z no longer selects zoom", current == 0, "tool " + std::to_string(current));
    // Restores the saved binding, then presses it to show that zoom is selected again.
    setKeyBinding(row, before.key, before.ctrl);
    handleKeyDown(d, {before.key, before.ctrl, false, false});
    check("keys: binding restored", current == 2, "tool " + std::to_string(current));
    w.setTool(tool);
}

} // namespace

void runShellSelfTest(MainWindow& window, const SelfTestCheck& check) {
    menus(window, check);
    themes(window.dispatcher(), check);
    languages(window, check);
    keyBindings(window, check);
    // Redraws the shell after the theme and language changes and their restores.
    window.refreshShell();
}

void settleEvents(int ms) {
    // A local event loop, quit by the timer: painting and other timers run in the meantime.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool paneShowsImage(MainWindow& window, int pane) {
    // A short settle, so the latest state is painted before the grab.
    settleEvents(30);
    const QImage img = window.viewport().grabImage();
    const QWidget* vp = window.viewport().widget();
    const Rect r = paneRect(window.viewer().view.layout, vp->width(), vp->height(), pane);
    // Grabbed-image pixels per widget pixel; the max guards a zero-width widget.
    const double dpr = img.width() / double(std::max(1, vp->width()));
    int count = 0;
    // An 11 by 11 grid, 121 samples at 4-pixel steps within 20 pixels of the pane's centre; a
    // single non-black sample is enough, and masking with 0xFFFFFF ignores alpha.
    for (int dy = -20; dy <= 20; dy += 4)
        for (int dx = -20; dx <= 20; dx += 4) {
            const QPoint p(int(((r.left + r.right) / 2 + dx) * dpr),
                           int(((r.top + r.bottom) / 2 + dy) * dpr));
            if (img.rect().contains(p) && (img.pixel(p) & 0xFFFFFF) != 0) ++count;
        }
    return count > 0;
}

} // namespace vel
