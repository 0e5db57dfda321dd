#include "app/settings.h"

#include "load/app_data.h"
#include "load/ini_file.h"
#include "load/text_table.h"

#include <QLocale>

namespace vel {

namespace {

constexpr std::string_view kSection = "ui";
constexpr std::string_view kDefault = "auto";

} // namespace

std::filesystem::path settingsFile() {
    const std::filesystem::path dir = appDataDir();
    return dir.empty() ? dir : dir / "veldor.ini";
}

std::string readUiSetting(std::string_view key, size_t maxChars) {
    const std::filesystem::path file = settingsFile();
    if (file.empty()) return std::string(kDefault);
    return iniRead(file, kSection, key, kDefault, maxChars);
}

bool writeUiSetting(std::string_view key, std::string_view value) {
    const std::filesystem::path file = settingsFile();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_directory(file.parent_path(), ec)) return false;
    return iniWrite(file, kSection, key, value);
}

void loadLanguageSetting() {
    const std::string locale = QLocale::system().name().toStdString();
    selectLanguage(languageForSetting(readUiSetting("lang"), locale));
}

void setLanguage(int index) {
    if (!selectLanguage(index)) return;
    writeUiSetting("lang", languageCodes()[size_t(index)]);
}

} // namespace vel
