#pragma once
// veldor.ini, the program's settings file in the app-data folder: section "ui" with the interface
// language ("lang") and the theme ("theme"). Each value is written at the moment it changes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

// appDataDir()/veldor.ini; empty when there is no app-data folder.
std::filesystem::path settingsFile();

// A value of section "ui", "auto" when the file or the key is missing, cut to `maxChars` characters.
std::string readUiSetting(std::string_view key, size_t maxChars = 15);
// Writes one value of section "ui"; fails silently (false) when the folder does not exist.
bool writeUiSetting(std::string_view key, std::string_view value);

// Start-up: the interface language from `lang` ("auto" follows the system locale).
void loadLanguageSetting();
// Makes language `index` current and stores its code; an index outside 0–9 changes and writes
// nothing. Windows repaint to show it; the caller repaints the main window and the viewport.
void setLanguage(int index);

// Theme index for the `theme` value of veldor.ini: a digit 0–6 selects that theme, "light" 1,
// "auto" follows the desktop, anything else (other digits, "dark", empty) 0.
int themeForSetting(std::string_view value, bool desktopLight);
// Start-up: applies the theme named by the `theme` value of veldor.ini ("auto" when missing).
void loadThemeSetting();
// applyTheme from the theme menus, stored in veldor.ini, with the window frames following.
void chooseTheme(int index);

} // namespace vel
