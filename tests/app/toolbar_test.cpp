// The toolbar control: layout per theme and width, clicks on buttons and arrow parts, rendering.

#include "app/main_toolbar.h"
#include "app/main_window.h"
#include "load/text_table.h"
#include "ui/fonts.h"
#include "ui/toolbar.h"
#include "ui/toolbar_icons.h"
#include "volume/ui/mpr_menus.h"
#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_menus.h"
#include "volume/ui/vr_window.h"

#include "qt_app.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <filesystem>
#include <optional>

namespace {

using testing_support::qtApp;

const auto& kButtons = vel::mainToolbarButtons();

// Linear search over the shared button list that returns -1 when no button has the id. Callers use
// the result directly as an index into the layout's rects and visible vectors, so they pass only
// ids taken from the main toolbar.
int indexOf(int id) {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if (kButtons[i].id == id) return int(i);
    }
    return -1;
}

// Every label 40 pixels wide, so every labelled button takes the 54-pixel minimum.
vel::ToolbarLayout fixedLayout(int theme, int width) {
    // The measuring callback ignores its text, so the layout does not depend on fonts, language or
    // label length, and every expected pixel in these tests can be worked out by hand.
    return vel::layoutToolbar(kButtons, vel::themeAt(theme), width, [](const char*) { return 40; });
}

// Themes 1, 2, 4 and 5 show labels at 1720 pixels. At 1000 pixels themes 1 and 4 drop their labels
// and go compact, at heights 49 and 57. Theme 6 is the only theme below 49 pixels.
TEST(ToolbarLayout, HeightFollowsThemeAndLayout) {
    struct Case {
        int theme;
        int width;
        int height;
        bool labelled;
        bool compact;
    };
    for (const Case& c :
         {Case{0, 1720, 49, false, false}, Case{1, 1720, 58, true, false}, Case{2, 1720, 58, true, false},
          Case{3, 1720, 49, false, false}, Case{4, 1720, 61, true, false}, Case{5, 1720, 58, true, false},
          Case{6, 1720, 41, false, false}, Case{1, 1000, 49, false, true}, Case{4, 1000, 57, false, true}}) {
        // Names the theme and width in every failure, since a single loop checks all nine cases.
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " width " << c.width);
        const vel::ToolbarLayout layout = fixedLayout(c.theme, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.labelled, c.labelled);
        EXPECT_EQ(layout.compact, c.compact);
    }
}

TEST(ToolbarLayout, ButtonsStartAtTheLeftMarginWithTwoPixelGaps) {
    // Theme 0 is icon-only: plain buttons are 40×40 at y = 4, and the first button starts at the
    // 8-pixel left margin.
    const vel::ToolbarLayout icons = fixedLayout(0, 1720);
    EXPECT_EQ(icons.rects[indexOf(41001)], QRect(8, 4, 52, 40)); // drop-down: 12 wider
    // The second button starts where the first ends plus the gap: 8 + 52 + 2 = 62.
    EXPECT_EQ(icons.rects[indexOf(41002)], QRect(62, 4, 52, 40));
    // 62 + 52 + 2 = 116. 41030 is a plain 40-pixel button.
    EXPECT_EQ(icons.rects[indexOf(41030)], QRect(116, 4, 40, 40));
    // The screen button is aligned to the right edge: 1720 − 8 − 40 = 1672.
    EXPECT_EQ(icons.rects[indexOf(41022)], QRect(1720 - 8 - 40, 4, 40, 40));
    // The separator after "Печать" takes 9 pixels.
    const QRect print = icons.rects[indexOf(41006)];
    // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the first pixel
    // after it. Adding the 2-pixel gap and the 9-pixel separator gives the next button's left
    // edge.
    EXPECT_EQ(icons.rects[indexOf(41007)].left(), print.right() + 1 + 2 + 9);

    const vel::ToolbarLayout labelled = fixedLayout(1, 1720);
    // In the labelled layout the drop-down button 41001 is also 54 wide. The 12 extra pixels it
    // gets in icon mode do not appear here, because the 54-pixel minimum already covers it.
    EXPECT_EQ(labelled.rects[indexOf(41001)], QRect(8, 4, 54, 49));
    EXPECT_EQ(labelled.rects[indexOf(41022)], QRect(1720 - 8 - 54, 4, 54, 49));

    const vel::ToolbarLayout pro = fixedLayout(6, 1720);
    // Theme 6 uses 32-pixel square buttons, which matches its 41-pixel bar height.
    EXPECT_EQ(pro.rects[indexOf(41030)].size(), QSize(32, 32));
}

TEST(ToolbarLayout, NarrowWidthGoesCompactThenHidesButKeepsTheScreenButton) {
    // Labelled with 54-pixel buttons the left part ends at 1330, and "Экран" needs 54 + 8 + 2 more.
    EXPECT_TRUE(fixedLayout(1, 1394).labelled);
    // 1330 + 54 + 8 + 2 = 1394, so at one pixel less the labelled layout no longer fits and the
    // bar goes compact.
    EXPECT_TRUE(fixedLayout(1, 1393).compact);

    // Icon-only, the left part ends at 1188; "Экран" needs 40 + 8 + 2.
    const vel::ToolbarLayout full = fixedLayout(0, 1238);
    // 1188 + 40 + 8 + 2 = 1238, which is the narrowest width at which every entry, separators
    // included, stays visible.
    for (size_t i = 0; i < kButtons.size(); ++i) EXPECT_TRUE(full.visible[i]) << i;
    const vel::ToolbarLayout narrow = fixedLayout(0, 1237);
    EXPECT_FALSE(narrow.visible[indexOf(41021)]);
    // The entry just before 41021 is expected to be a separator, and it must hide along with the
    // button it separates.
    EXPECT_FALSE(narrow.visible[indexOf(41021) - 1]) << "separator before a hidden button";
    EXPECT_TRUE(narrow.visible[indexOf(41020)]);
    EXPECT_TRUE(narrow.visible[indexOf(41022)]);

    const vel::ToolbarLayout tiny = fixedLayout(0, 200);
    EXPECT_TRUE(tiny.visible[indexOf(41001)]);
    EXPECT_TRUE(tiny.visible[indexOf(41002)]);
    // At 200 pixels, 41030 would end at 116 + 40 = 156. The screen button needs 40 + 8 + 2 pixels
    // at the right, leaving 200 − 50 = 150, so 41030 hides while the first two buttons and 41022
    // stay.
    EXPECT_FALSE(tiny.visible[indexOf(41030)]);
    EXPECT_TRUE(tiny.visible[indexOf(41022)]);
}

// Each test gets a fresh theme-0 toolbar at 1720×49 and records the command ids and (id, rect)
// arrow calls it reports. The std::optional postpones building the widget until qtApp() has
// created the application, which Qt requires before any widget exists.
class ToolbarWidget : public testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        bar.emplace(vel::themeAt(0), kButtons);
        bar->resize(1720, 49);
        bar->show();
        bar->onCommand = [this](int id) { commands.push_back(id); };
        bar->onArrow = [this](int id, QRect r) { arrows.push_back({id, r}); };
    }
    // The button's rectangle in the toolbar's own coordinates, as computed by the current layout.
    QRect local(int id) const { return bar->currentLayout().rects[indexOf(id)]; }

    std::optional<vel::Toolbar> bar;
    std::vector<int> commands;
    std::vector<std::pair<int, QRect>> arrows;
};

TEST_F(ToolbarWidget, ClickAtAButtonCentreRunsItsCommand) {
    // 41002 is a drop-down 52 wide, spanning x 62 to 113. Its centre at x = 88 lies left of its
    // arrow part, which starts at 100, so a click there runs the command rather than opening the
    // menu.
    for (int id : {41030, 41002, 41016, 41022}) {
        SCOPED_TRACE(id);
        // Cleared for each id, so every iteration expects exactly one command.
        commands.clear();
        testing_support::click(*bar, local(id).center());
        EXPECT_EQ(commands, std::vector<int>{id});
        EXPECT_TRUE(arrows.empty());
    }
}

TEST_F(ToolbarWidget, PressOnAnArrowPartOpensTheMenuAtOnce) {
    // Kind A: the rightmost 14 pixels; kind M: the whole button.
    struct Case {
        int id;
        QPoint at;
    };
    for (const Case& c :
         {Case{41002, local(41002).topRight() + QPoint(-3, 10)}, Case{41001, local(41001).center()},
          Case{41021, local(41021).topLeft() + QPoint(2, 2)}}) {
        SCOPED_TRACE(c.id);
        arrows.clear();
        testing_support::mouse(*bar, QEvent::MouseButtonPress, c.at);
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_EQ(arrows[0].first, c.id);
        // The rectangle handed to onArrow is the same screen-coordinate rectangle that buttonRect
        // returns, so a menu can be placed under the button.
        EXPECT_EQ(arrows[0].second, bar->buttonRect(c.id).value());
        testing_support::mouse(*bar, QEvent::MouseButtonRelease, c.at);
        // The release that follows an arrow press must not also run the button's command.
        EXPECT_TRUE(commands.empty());
    }
}

TEST_F(ToolbarWidget, ReleaseAwayFromThePressedButtonDoesNothing) {
    testing_support::mouse(*bar, QEvent::MouseButtonPress, local(41030).center());
    // Release over another button: the press started on 41030, so neither button runs.
    testing_support::mouse(*bar, QEvent::MouseButtonRelease, local(41003).center());
    testing_support::mouse(*bar, QEvent::MouseButtonPress, local(41030).center());
    // The point (1000, 2) lies above every button, since buttons start at y = 4.
    testing_support::mouse(*bar, QEvent::MouseButtonRelease, QPoint(1000, 2));
    EXPECT_TRUE(commands.empty());
}

TEST_F(ToolbarWidget, ButtonRectIsInScreenCoordinatesAndNoneWhenHidden) {
    // Moving the widget makes screen and local coordinates differ, so the check below cannot pass
    // by accident.
    bar->move(30, 20);
    const QRect r = bar->buttonRect(41030).value();
    EXPECT_EQ(r.topLeft(), bar->mapToGlobal(local(41030).topLeft()));
    EXPECT_EQ(r.size(), local(41030).size());
    EXPECT_FALSE(bar->buttonRect(12345).has_value());
    // At 300 pixels 41040 is hidden and yields no rectangle, while the screen button 41022 stays.
    bar->resize(300, 49);
    EXPECT_FALSE(bar->buttonRect(41040).has_value());
    EXPECT_TRUE(bar->buttonRect(41022).has_value());
}

TEST_F(ToolbarWidget, ThemeChangeChangesTheHeight) {
    EXPECT_EQ(bar->toolbarHeight(), 49);
    bar->setTheme(vel::themeAt(4));
    EXPECT_EQ(bar->toolbarHeight(), 61);
    EXPECT_EQ(bar->heightForWidth(1720), 61);
    // Width 600 is compact for theme 4, giving the same 57 pixels as the 1000-pixel case in the
    // height table.
    EXPECT_EQ(bar->heightForWidth(600), 57);
    // The bar follows the global theme as well as setTheme. Theme 0 is restored afterwards because
    // applyTheme changes state that later tests share.
    vel::applyTheme(6);
    EXPECT_EQ(bar->toolbarHeight(), 41);
    vel::applyTheme(0);
}

// Pixels in `box` that differ clearly from `background`.
int inkedPixels(const QImage& image, QRect box, QColor background) {
    // A pixel counts when the summed absolute RGB difference from the background exceeds 60. For
    // example, a colour 30 away in two channels sums to exactly 60 and is not counted.
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                60)
                ++count;
        }
    }
    return count;
}

TEST_F(ToolbarWidget, RendersEveryThemeWithIconsAndThePressedSet) {
    // One PNG per theme is written to the temp folder so the rendering can be looked at after the
    // run.
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "veldor-toolbar";
    std::filesystem::create_directories(out);
    vel::loadEmbeddedFonts();
    for (int theme = 0; theme < vel::kThemeCount; ++theme) {
        SCOPED_TRACE(theme);
        const vel::Theme& t = vel::themeAt(theme);
        bar->setTheme(t);
        // Heights differ per theme, so the widget is resized to its own height for this theme.
        // Otherwise the bottom-row border check would read the wrong row.
        bar->resize(1720, bar->heightForWidth(1720));
        bar->setActiveTool(41011);
        bar->setPressed(41016, true);
        const QImage image = bar->grab().toImage();
        ASSERT_TRUE(image.save(
            QString::fromStdString((out / ("toolbar-" + std::to_string(theme) + ".png")).string())));

        const QColor background = vel::qcolor(t.c[vel::cToolbar]);
        EXPECT_EQ(image.pixelColor(2, 2), background);
        EXPECT_EQ(image.pixelColor(100, image.height() - 1), vel::qcolor(t.c[vel::cBorder]));
        for (int id : {41030, 41003, 41018, 41022}) {
            const QRect r = local(id);
            // The box is shrunk by 4 pixels left and right and 2 pixels top and bottom to skip the
            // button's edges. More than 20 pixels inside it must differ from the background.
            EXPECT_GT(inkedPixels(image, r.adjusted(4, 2, -4, -2), background), 20) << "icon of " << id;
        }
        // The active tool and the pressed cine button carry the pressed fill or accent bar.
        for (int id : {41011, 41016}) {
            const QRect r = local(id);
            const QColor accent = vel::qcolor(t.c[vel::cAccent]);
            const bool accentBar =
                inkedPixels(image, QRect(r.center().x() - 6, r.bottom() - 4, 12, 2), background) > 0;
            EXPECT_TRUE(accentBar || image.pixelColor(r.left() + 3, r.center().y()) != background)
                << id << " accent " << accent.name().toStdString();
        }
    }
    bar->setTheme(vel::themeAt(0));
}

// Restores the language that was selected when the guard was built, even if an ASSERT leaves the
// test early.
struct LanguageGuard {
    int saved = vel::language();
    ~LanguageGuard() { vel::selectLanguage(saved); }
};

// Each window's toolbar at the window's opening width, drawn labelled in every language: every
// button has its label and tooltip, each label fits the width its button gets, and a toolbar that
// shows labels in Russian shows them in every language (a longer label must not push it to icons).
TEST(ToolbarLanguages, EveryLabelFitsInEveryLanguage) {
    qtApp();
    vel::loadEmbeddedFonts();
    LanguageGuard guard;
    struct Bar {
        const char* name;
        const std::vector<vel::ToolbarButton>& buttons;
        int width;
    };
    const Bar bars[] = {{"main", kButtons, vel::MainWindow::kWidth},
                        {"MPR", vel::mpr::toolbarButtons(), vel::MprWindow::kWidth},
                        {"3D", vel::vr::toolbarButtons(), vel::VrWindow::kWidth}};
    // Labels are measured with the size-11 interface font and compared against the width the
    // layout gave each button.
    const QFontMetrics metrics(vel::interfaceFont(11));
    for (const Bar& bar : bars) {
        for (int theme = 0; theme < vel::kThemeCount; ++theme) {
            // Themes that never show labels cannot have labels that fail to fit, so they are
            // skipped.
            if (!vel::themeAt(theme).labelled) continue;
            // Language 0 is the baseline: whether the bar is labelled at this width in that
            // language decides whether every other language must be labelled too.
            vel::selectLanguage(0);
            vel::Toolbar russian(vel::themeAt(theme), bar.buttons);
            russian.resize(bar.width, russian.heightForWidth(bar.width));
            const bool labelledInRussian = russian.currentLayout().labelled;
            for (int lang = 0; lang < vel::kLanguageCount; ++lang) {
                SCOPED_TRACE(testing::Message() << bar.name << " theme " << theme << " in "
                                                << vel::languageCodes()[size_t(lang)]);
                vel::selectLanguage(lang);
                vel::Toolbar toolbar(vel::themeAt(theme), bar.buttons);
                toolbar.resize(bar.width, toolbar.heightForWidth(bar.width));
                // Grabbing paints the toolbar, so each language is also drawn once.
                EXPECT_FALSE(toolbar.grab().isNull());
                const vel::ToolbarLayout& layout = toolbar.currentLayout();
                if (labelledInRussian) EXPECT_TRUE(layout.labelled);
                for (size_t i = 0; i < bar.buttons.size(); ++i) {
                    const vel::ToolbarButton& b = bar.buttons[i];
                    if (b.isSeparator()) continue;
                    EXPECT_STRNE(b.label(), "") << b.labelKey;
                    EXPECT_STRNE(b.tooltip(), "") << b.tooltipKey;
                    // Width is checked only for buttons actually shown with labels. In compact or
                    // hidden cases the label is not drawn.
                    if (layout.labelled && layout.visible[i])
                        EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(b.label())),
                                  layout.rects[i].width())
                            << b.label();
                }
            }
        }
    }
}

TEST(ToolbarIcons, EveryIconHasAnOutline) {
    for (int icon = 0; icon < vel::kIconCount; ++icon) {
        SCOPED_TRACE(icon);
        const QRectF bounds = vel::iconOutline(icon).boundingRect();
        // Each outline must cover more than 20 square units and fit inside the 24×24 icon box.
        EXPECT_GT(bounds.width() * bounds.height(), 20.0);
        EXPECT_TRUE(QRectF(0, 0, 24, 24).contains(bounds));
    }
}

} // namespace
