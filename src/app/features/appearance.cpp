// Appearance: the seven colour themes and the ten interface languages, both stored in veldor.ini.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/settings.h"
#include "load/text_table.h"
#include "ui/command_rows.h"
#include "ui/language_change.h"
#include "ui/theme.h"
#include "view/viewport.h"

namespace vel {

void registerAppearanceFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    for (int i = 0; i < kThemeCount; ++i) {
        // A theme row is checked while its index is the current theme. Its label is a function, so
        // the theme's name is looked up in the language in force each time it is asked for.
        CommandRow r = checkedRow(
            cmd::kThemeFirst + i, {}, [i] { return currentThemeIndex() == i; }, [i] { chooseTheme(i); });
        r.text = [i] { return std::string(lookupText(themeAt(i).nameKey)); };
        t.add(std::move(r));
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        CommandRow r = checkedRow(
            cmd::kLanguageFirst + i, {}, [i] { return language() == i; },
            [&w, i] {
                setLanguage(i);
                announceLanguageChange();
                w.repaintViewport();
            });
        r.text = [i] { return std::string(languageCodes()[size_t(i)]); };
        t.add(std::move(r));
    }
}

} // namespace vel
