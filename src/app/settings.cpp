/*
 * Reads and writes the "ui" section of the settings file in the app-data folder, and turns its
 * "lang" and "theme" values into the current language and theme. Reads fall back to "auto" when
 * there is no app-data folder. Writes give up when the folder is missing. themeForSetting is the
 * one parser of the theme value, so start-up and the menus agree. chooseTheme applies a theme,
 * stores it, then redraws every top-level window's frame.
 */
#include "app/settings.h"

#include "load/app_data.h"
#include "load/ini_file.h"
#include "load/text_table.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLocale>

#include <cctype>

namespace vel {

namespace {

constexpr std::string_view kSection = "ui";
constexpr std::string_view kDefault = "auto";

// Compares ASCII case-insensitively. The cast to unsigned char keeps tolower defined for UTF-8
// bytes above 127.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path settingsFile() {
    const std::filesystem::path dir = appDataDir();
    // An empty folder stays empty, which is how callers tell that no settings file exists.
    return dir.empty() ? dir : dir / "veldor.ini";
}

std::string readUiSetting(std::string_view key, size_t maxChars) {
    const std::filesystem::path file = settingsFile();
    // Without a settings path, iniRead is never called and the caller sees "auto".
    if (file.empty()) return std::string(kDefault);
    return iniRead(file, kSection, key, kDefault, maxChars);
}

bool writeUiSetting(std::string_view key, std::string_view value) {
    const std::filesystem::path file = settingsFile();
    std::error_code ec;
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception, so a write never creates the folder.
    if (file.empty() || !std::filesystem::is_directory(file.parent_path(), ec)) return false;
    return iniWrite(file, kSection, key, value);
}

void loadLanguageSetting() {
    const std::string locale = QLocale::system().name().toStdString();
    selectLanguage(languageForSetting(readUiSetting("lang"), locale));
}

void setLanguage(int index) {
    // The code is stored only after selectLanguage accepts the index, so a rejected index leaves
    // both the language and the file unchanged.
    if (!selectLanguage(index)) return;
    writeUiSetting("lang", languageCodes()[size_t(index)]);
}

int themeForSetting(std::string_view value, bool desktopLight) {
    // A single digit is a theme index. For example, "1" gives 1, and a digit at or past
    // kThemeCount falls back to 0.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') {
        const int digit = value[0] - '0';
        return digit < kThemeCount ? digit : 0;
    }
    if (equalsIgnoringCase(value, "light")) return 1;
    if (equalsIgnoringCase(value, "auto")) return desktopLight ? 1 : 0;
    return 0;
}

void loadThemeSetting() { applyTheme(themeForSetting(readUiSetting("theme"), desktopIsLight())); }

void chooseTheme(int index) {
    if (index < 0 || index >= kThemeCount) return;
    applyTheme(index);
    writeUiSetting("theme", std::to_string(index));
    for (QWidget* window : QApplication::topLevelWidgets()) applyWindowFrame(window);
}

} // namespace vel
