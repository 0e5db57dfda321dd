#include "app/selftest_shell.h"

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/key_bindings.h"
#include "app/key_handling.h"
#include "app/menus.h"
#include "app/settings.h"
#include "app/theme.h"
#include "app/virtual_keys.h"
#include "load/ini_file.h"
#include "load/text_table.h"

#include <QApplication>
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
constexpr std::string_view kAbsent = "\x01" "absent";

bool itemsFilled(const Menu& menu) {
    for (const MenuItem& m : menu) {
        if (m.kind == MenuItem::Kind::command && m.text.empty()) return false;
        if (m.kind == MenuItem::Kind::submenu && (m.text.empty() || !itemsFilled(m.items))) return false;
    }
    return true;
}

// A `ui` value of veldor.ini as it was, nothing when the key was absent.
std::optional<std::string> storedUiSetting(std::string_view key) {
    const std::string value = iniRead(settingsFile(), "ui", key, kAbsent, kAbsent.size() + 16);
    return value == kAbsent ? std::nullopt : std::optional<std::string>(value);
}

void restoreUiSetting(std::string_view key, const std::optional<std::string>& value) {
    if (value)
        writeUiSetting(key, *value);
    else
        iniDeleteKey(settingsFile(), "ui", key);
}

void dismissPopupSoon() {
    QTimer::singleShot(kDismissMs, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
}

void menus(CommandHost& h, const SelfTestCheck& check) {
    for (int button : kMenuButtons) {
        const Menu menu = toolbarMenu(h, button);
        check("menu " + std::to_string(button) + ": items", !menu.empty() && itemsFilled(menu), "empty text");
    }
    check("context menu: items", itemsFilled(contextMenu(h)), "empty text");
    const int layout = h.layout();
    dismissPopupSoon();
    showMenu(h, cmd::kLayout, h.buttonMenuPoint(cmd::kLayout));
    check("menu: dismissed layout menu changes nothing", h.layout() == layout, "layout changed");
    runContextItem(h, ctx::kLayoutFirst + 3);
    check("context menu: 2×3 layout", h.layout() == 3, "layout " + std::to_string(h.layout()));
    runCommand(h, cmd::kLayoutFirst + layout);
}

void themes(CommandHost& h, const SelfTestCheck& check) {
    const int original = currentThemeIndex();
    const auto stored = storedUiSetting("theme");
    for (int t = 0; t < kThemeCount; ++t) {
        runCommand(h, cmd::kThemeFirst + t);
        check(std::string("theme ") + themeAt(t).name, currentThemeIndex() == t, "not applied");
    }
    chooseTheme(original);
    restoreUiSetting("theme", stored);
}

void languages(CommandHost& h, const SelfTestCheck& check) {
    const int original = language();
    const auto stored = storedUiSetting("lang");
    for (int i = 0; i < kLanguageCount; ++i) {
        runCommand(h, cmd::kLanguageFirst + i);
        const std::string code = languageCodes()[size_t(i)];
        check("language " + code, language() == i && *lookupText("open") != '\0', "not selected");
    }
    selectLanguage(original);
    restoreUiSetting("lang", stored);
    h.repaintAll();
}

void keyBindings(CommandHost& h, const SelfTestCheck& check) {
    int row = 0;
    while (std::string_view(keyCommands()[size_t(row)].name) != "tool:zoom") ++row;
    const KeyBinding before = boundKey(row);
    const int tool = h.tool();
    setKeyBinding(row, 'K', true);
    handleKeyDown(h, {'K', true, false, false});
    check("keys: rebound tool:zoom to Ctrl+K", h.tool() == 2, "tool " + std::to_string(h.tool()));
    h.setTool(0);
    handleKeyDown(h, {'Z', false, false, false});
    check("keys: Z no longer selects zoom", h.tool() == 0, "tool " + std::to_string(h.tool()));
    setKeyBinding(row, before.key, before.ctrl);
    handleKeyDown(h, {before.key, before.ctrl, false, false});
    check("keys: binding restored", h.tool() == 2, "tool " + std::to_string(h.tool()));
    h.setTool(tool);
}

} // namespace

void runShellSelfTest(CommandHost& host, const SelfTestCheck& check) {
    menus(host, check);
    themes(host, check);
    languages(host, check);
    keyBindings(host, check);
    host.refresh();
}

} // namespace vel
