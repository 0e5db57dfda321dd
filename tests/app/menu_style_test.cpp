// Themed menus and the shell fonts.

#include "ui/fonts.h"
#include "ui/menu_style.h"
#include "ui/theme.h"

#include "qt_app.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QMenu>

#include <filesystem>

namespace {

using testing_support::qtApp;

// The wanted list's order decides, not the installed list's: {"Consolas", "Tahoma"} gives
// Consolas. "Tahoma" matches the installed "tahoma" despite the case, and the expected result
// keeps the wanted list's spelling. A list with no installed face, or an empty list, gives the
// fallback.
TEST(Fonts, FirstInstalledFaceOfTheListElseTheFallback) {
    const QStringList installed = {"DejaVu Sans", "tahoma", "Consolas"};
    struct Case {
        QStringList wanted;
        const char* expected;
    };
    for (const Case& c : {Case{{"Segoe UI", "Tahoma"}, "Tahoma"}, Case{{"Consolas", "Tahoma"}, "Consolas"},
                          Case{{"Segoe UI"}, "generic"}, Case{{}, "generic"}}) {
        SCOPED_TRACE(c.wanted.join(",").toStdString());
        EXPECT_EQ(vel::firstInstalledFace(c.wanted, installed, "generic"), c.expected);
    }
}

TEST(Fonts, EmbeddedFacesLoad) {
    qtApp();
    // The loader's return value is the number of faces it registered. The test expects seven, with
    // both Plex families known to the font database afterwards.
    EXPECT_EQ(vel::loadEmbeddedFonts(), 7);
    EXPECT_TRUE(QFontDatabase::hasFamily("IBM Plex Sans"));
    EXPECT_TRUE(QFontDatabase::hasFamily("IBM Plex Mono"));
    EXPECT_FALSE(vel::interfaceFace().isEmpty());
    EXPECT_FALSE(vel::monoFace().isEmpty());
}

// One menu holding each item kind the style draws differently: a plain item with a tab-separated
// shortcut, a separator, a checked item, a disabled item and a submenu. The style is installed
// before any item is added.
class ThemedMenu : public testing::Test {
  protected:
    void SetUp() override {
        vel::installMenuStyle();
        plain = menu.addAction(QStringLiteral("Открыть файлы\tCtrl+O"));
        separator = menu.addSeparator();
        checked = menu.addAction(QStringLiteral("Синхронизация"));
        checked->setCheckable(true);
        checked->setChecked(true);
        dimmed = menu.addAction(QStringLiteral("Импорт в базу"));
        dimmed->setEnabled(false);
        sub = menu.addMenu(QStringLiteral("Тема"))->menuAction();
    }

    // Members initialise in declaration order, so the application exists before the QMenu below is
    // constructed, as any Qt widget requires.
    QApplication& app = qtApp(); // before the menu
    QMenu menu;
    QAction* separator = nullptr;
    QAction* plain = nullptr;
    QAction* checked = nullptr;
    QAction* dimmed = nullptr;
    QAction* sub = nullptr;
};

TEST_F(ThemedMenu, ItemHeightsFollowTheirKind) {
    // Polishing first applies the installed style, so the geometries below come from its metrics.
    menu.ensurePolished();
    struct Case {
        QAction* action;
        int height;
    };
    for (const Case& c : {Case{separator, vel::kMenuSeparatorHeight}, Case{plain, vel::kMenuItemHeight},
                          Case{dimmed, vel::kMenuItemHeight}, Case{sub, vel::kMenuSubmenuHeight}}) {
        SCOPED_TRACE(c.action->text().toStdString());
        EXPECT_EQ(menu.actionGeometry(c.action).height(), c.height);
    }
    // Wide enough for the widest text, its shortcut and the 52-pixel margins.
    const QFontMetrics m(vel::shellFonts().ui13);
    // The width must cover the label, the shortcut text and the fixed margins together, measured
    // in the shell's ui13 font.
    EXPECT_GE(menu.actionGeometry(plain).width(),
              m.horizontalAdvance(QStringLiteral("Открыть файлы")) + m.horizontalAdvance("Ctrl+O") + 52);
}

TEST_F(ThemedMenu, DrawsInTheThemeColours) {
    // Theme 1 is applied for this test only and theme 0 is restored at the end, so later tests see
    // the default colours.
    vel::applyTheme(1);
    menu.popup(QPoint(0, 0));
    // Making the plain item active draws it in its highlighted state for the probe below.
    menu.setActiveAction(plain);
    const QImage image = menu.grab().toImage();
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "veldor-menu.png";
    // The grab is written to the temp directory so the drawn menu can be inspected when a colour
    // check fails.
    image.save(QString::fromStdString(out.string()));
    const vel::Theme& t = vel::themeAt(1);

    EXPECT_EQ(image.pixelColor(0, 0), vel::qcolor(t.c[vel::cBorder])) << "frame";
    const QRect hot = menu.actionGeometry(plain);
    EXPECT_EQ(image.pixelColor(hot.left() + 3, hot.top() + 2), vel::qcolor(vel::controlFace(t)))
        << "hot item";
    const QRect mark = menu.actionGeometry(checked);
    EXPECT_EQ(image.pixelColor(mark.left() + 12, mark.center().y()), vel::qcolor(t.c[vel::cAccent]))
        << "check";
    const QRect line = menu.actionGeometry(separator);
    EXPECT_EQ(image.pixelColor(line.center().x(), line.top() + line.height() / 2),
              vel::qcolor(t.c[vel::cBorder]));
    // This probe sits 4 pixels in from the separator's left edge and expects the panel colour,
    // while the centre probe above expects the border colour: the line is inset, not drawn edge to
    // edge.
    EXPECT_EQ(image.pixelColor(line.left() + 4, line.top() + line.height() / 2),
              vel::qcolor(t.c[vel::cPanel]));
    menu.hide();
    vel::applyTheme(0);
}

} // namespace
