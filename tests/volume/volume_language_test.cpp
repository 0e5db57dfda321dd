// The volume and analysis windows in the language chosen by the main window's language command,
// under Xvfb: the MPR window, the 3D window, its quality and palette window and the curve window
// show no Russian letter in English, German or Chinese (titles, status texts, drop-down menus,
// widget texts, painted texts, the head-up display); an open quality window re-labels when the
// language changes; the core's messages follow the language; Russian stays as it was.

#include "analysis/ui/tic_window.h"
#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "load/text_table.h"
#include "volume/cfd_package.h"
#include "volume/mpr_geometry.h"
#include "volume/nifti.h"
#include "volume/slice_geometry.h"
#include "volume/table_text.h"
#include "volume/transfer_function.h"
#include "volume/ui/mpr_menus.h"
#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_settings_dialog.h"
#include "volume/ui/vr_window.h"

#include "app/app_data_env.h"
#include "main_window_fixture.h"
#include "qt_app.h"
#include "view/text_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vel;

// Indices into languageCodes(); index 0 is Russian, as the Russian-text test shows.
constexpr int kEnglish = 1, kGerman = 3, kChinese = 9;

// Looks for any UTF-16 code unit in U+0400..U+04FF, the basic Cyrillic block; Latin, German and
// CJK letters pass.
bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

// What a window shows, each text with where it was seen.
struct Shown {
    std::vector<std::pair<std::string, QString>> texts;

    void add(const std::string& where, const QString& text) { texts.emplace_back(where, text); }
    // Walks submenus recursively, extending the location with "> item", so a failure names the
    // full menu path; separators carry no text and are skipped.
    void addMenu(const std::string& where, const Menu& menu) {
        for (const MenuItem& item : menu) {
            if (item.kind == MenuItem::Kind::separator) continue;
            add(where + " menu", QString::fromStdString(item.text));
            addMenu(where + " > " + item.text, item.items);
        }
    }
    // Only the title, the QLabel texts and the QAbstractButton texts are gathered, including those
    // in nested children.
    void addWidgets(const std::string& where, const QWidget& w) {
        add(where + " title", w.windowTitle());
        for (const QLabel* l : w.findChildren<QLabel*>()) add(where + " label", l->text());
        for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) add(where + " button", b->text());
    }
    // The texts the window paints itself (its children, the shared toolbar, left out).
    void addPainted(const std::string& where, QWidget& w) {
        // The recorder is given the widget's size and collects every text drawn into it along with
        // its content.
        testing_support::TextRecorder recorder(w.width(), w.height());
        w.render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (const testing_support::DrawnText& t : recorder.texts()) add(where + " painted", t.text);
    }
    // Matches whole texts exactly, not substrings.
    bool contains(const QString& text) const {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.second == text; });
    }
    // Empty texts fail too, so a key with no entry in the chosen language is caught as well as a
    // Russian fallback.
    void expectReadable() const {
        for (const auto& [where, text] : texts) {
            EXPECT_FALSE(text.isEmpty()) << where;
            EXPECT_FALSE(hasCyrillic(text)) << where << ": " << text.toStdString();
        }
    }
};

// Press, one move and a release at the end make a single straight drag.
void drag(QWidget& w, QPoint from, QPoint to) {
    testing_support::mouse(w, QEvent::MouseButtonPress, from);
    testing_support::mouse(w, QEvent::MouseMove, to);
    testing_support::mouse(w, QEvent::MouseButtonRelease, to);
}

class VolumeLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string why = testing_support::windowTestUnavailable();
        // A non-empty reason means no window can be shown; skipping leaves window_ null, so
        // TearDown does nothing.
        if (!why.empty()) GTEST_SKIP() << why;
        window_ = testing_support::openDaikonWindow(state_);
    }
    void TearDown() override {
        // The language is read back through language() and not from the window, so it is set back
        // to 0 here before the next test.
        if (window_) chooseLanguage(0);
    }
    void run(int id) { runCommand(window_->dispatcher(), id); }
    void chooseLanguage(int index) {
        // Language commands are consecutive ids from kLanguageFirst, one per language index.
        run(cmd::kLanguageFirst + index);
        ASSERT_EQ(language(), index);
    }
    VolumeWindows& windows() { return *window_->featureState<VolumeWindows>(); }

    MprWindow& openMpr() {
        run(cmd::kMprWindow);
        EXPECT_TRUE(windows().mpr);
        return *windows().mpr;
    }
    VrWindow& open3d() {
        run(cmd::kVr);
        VrWindow* vr = windows().vr;
        EXPECT_TRUE(vr);
        // The 3D window becomes ready only after events are processed, so events are pumped until
        // ready() holds before any text is read.
        EXPECT_TRUE(testing_support::processEventsUntil([vr] { return vr && vr->ready(); }));
        return *vr;
    }
    // What the MPR window shows after its mask, window and measuring commands and a length drawn.
    Shown mprTexts(MprWindow& mpr) {
        Shown shown;
        shown.addWidgets("MPR", mpr);
        // The status is read right after opening, before any command changes it.
        shown.add("MPR status on open", mpr.statusText());
        // Slots with id 0 have no menu and are skipped.
        for (const ToolbarButton& b : mpr::toolbarButtons())
            if (b.id) shown.addMenu("MPR slot " + std::to_string(b.id), mpr.toolbarMenu(b.id));
        shown.addPainted("MPR empty mask", mpr);
        // Each command leaves its own status text, which is recorded as it stands after that
        // command.
        for (int id : {mpr::kBrush, mpr::kEraser, mpr::kRadiusFirst, mpr::kClear, mpr::kPresetFirst,
                       mpr::kToolFirst}) {
            mpr.runCommand(id);
            shown.add("MPR status after " + std::to_string(id), mpr.statusText());
        }
        const PixelRect r = mpr.imageRect(MprPlane::axial);
        const QPoint c(r.left + r.width / 2, r.top + r.height / 2);
        // An 80-pixel horizontal drag across the middle of the axial image should draw exactly one
        // length measurement.
        drag(mpr, c - QPoint(40, 0), c + QPoint(40, 0));
        EXPECT_EQ(mpr.measurements().size(), 1u);
        shown.add("MPR length status", mpr.statusText());
        shown.addPainted("MPR with a length", mpr);
        return shown;
    }

    Shown vrTexts(VrWindow& vr) {
        Shown shown;
        shown.addWidgets("3D", vr);
        for (const ToolbarButton& b : vr::toolbarButtons())
            if (b.id) shown.addMenu("3D slot " + std::to_string(b.id), vr.toolbarMenu(b.id));
        // The HUD line is read under preset 0 and under the custom preset, so both a named preset
        // and the custom name are checked.
        for (int preset : {0, kCustomPreset}) {
            vr.selectPresetIndex(preset);
            shown.add("3D HUD", vr.hudLine());
        }
        // measurementText is static and carries the language's unit, as the Russian test's "4.5
        // мм" shows.
        shown.add("3D measurement", VrWindow::measurementText(4.5f));
        return shown;
    }

    Shown settingsTexts(VrSettingsDialog& d) {
        Shown shown;
        shown.addWidgets("quality window", d);
        shown.addPainted("quality window", d);
        return shown;
    }

    // Members are destroyed in reverse order, so window_ goes before the state it was opened with,
    // and the temporary app data goes last.
    testing_support::TempAppData appData_;
    AppState state_;
    std::unique_ptr<MainWindow> window_;
};

// Each language shows its own words where the Russian ones were; none keeps a Russian letter.
TEST_F(VolumeLanguageTest, VolumeAndCurveWindowsShowTheChosenLanguage) {
    struct Case {
        int language;
        // curveTitle is given only for English; for the other languages the curve window is
        // checked for readability alone.
        const char *brush, *settingsTitle, *done, *bone, *curveTitle;
    };
    for (const Case& c :
         {Case{kEnglish, "Brush", "Quality and palette", "Done", "WL: Bone", "Time–intensity curve"},
          Case{kGerman, "Pinsel", "Qualität und Palette", "Fertig", "WL: Knochen", nullptr},
          Case{kChinese, "画笔", "质量与调色板", "完成", "WL: 骨骼", nullptr}}) {
        SCOPED_TRACE(languageCodes()[size_t(c.language)]);
        chooseLanguage(c.language);
        MprWindow& mpr = openMpr();
        const Shown mprShown = mprTexts(mpr);
        mprShown.expectReadable();
        EXPECT_TRUE(mprShown.contains(QString::fromUtf8(c.brush)));
        // The expected hint comes from the table in the language just chosen, not from a literal.
        EXPECT_TRUE(mprShown.contains(QString::fromUtf8(lookupText("mprEmptyOpen"))));
        delete windows().mpr;

        VrWindow& vr = open3d();
        const Shown vrShown = vrTexts(vr);
        vrShown.expectReadable();
        EXPECT_TRUE(vrShown.contains(QString::fromUtf8(c.bone)));
        Shown settings;
        // whileOpen runs the first function to open the dialog and the second while it is open,
        // reporting whether the dialog appeared.
        EXPECT_TRUE(testing_support::whileOpen<VrSettingsDialog>(
            [&] { vr.runCommand(vr::kQuality); }, [&](VrSettingsDialog& d) { settings = settingsTexts(d); }));
        settings.expectReadable();
        EXPECT_TRUE(settings.contains(QString::fromUtf8(c.settingsTitle)));
        EXPECT_TRUE(settings.contains(QString::fromUtf8(c.done)));
        delete windows().vr;

        Shown curve;
        EXPECT_TRUE(testing_support::whileOpen<TicWindow>(
            [&] { run(ctx::kTic); }, [&](TicWindow& w) { curve.addPainted("curve window", w); }));
        curve.expectReadable();
        // Only English has a curve title to look for.
        if (c.curveTitle) EXPECT_TRUE(curve.contains(QString::fromUtf8(c.curveTitle)));
    }
}

// The quality window, open when the language changes, takes the new title and paints the new words.
TEST_F(VolumeLanguageTest, OpenQualityWindowRelabelsOnALanguageChange) {
    chooseLanguage(kEnglish);
    VrWindow& vr = open3d();
    Shown before, after;
    EXPECT_TRUE(testing_support::whileOpen<VrSettingsDialog>([&] { vr.runCommand(vr::kQuality); },
                                                             [&](VrSettingsDialog& d) {
                                                                 before = settingsTexts(d);
                                                                 // The language changes while the dialog is still
                                                                 // open.
                                                                 chooseLanguage(kGerman);
                                                                 // Lets the dialog handle the change before its texts
                                                                 // are read again.
                                                                 QApplication::processEvents();
                                                                 after = settingsTexts(d);
                                                             }));
    EXPECT_TRUE(before.contains("Quality and palette"));
    EXPECT_TRUE(before.contains("RENDER QUALITY"));
    after.expectReadable();
    EXPECT_TRUE(after.contains(QString::fromUtf8("Qualität und Palette")));
    EXPECT_TRUE(after.contains(QString::fromUtf8("RENDERQUALITÄT")));
    // "Done" must be gone, so the button was relabelled and not only the title.
    EXPECT_FALSE(after.contains("Done"));
    delete windows().vr;
}

// Messages made below the windows (a series that does not build, a NIfTI or CFD file that does not
// read) come in the language in force.
TEST(LanguageMessages, CoreMessagesFollowTheLanguage) {
    Series one;
    // A single image is too few slices, so checkSliceEligibility returns a message.
    one.images.resize(1);
    for (int lang : {kEnglish, kGerman, kChinese}) {
        SCOPED_TRACE(languageCodes()[size_t(lang)]);
        ASSERT_TRUE(selectLanguage(lang));
        NiftiHeader header;
        std::vector<uint8_t> data;
        std::string niftiError;
        // One byte is too short to read as NIfTI and gives the niftiUnreadable text.
        const uint8_t oneByte[] = {0x1F};
        EXPECT_FALSE(parseNifti(oneByte, header, data, niftiError));
        CfdPackage package;
        std::string cfdError;
        EXPECT_FALSE(loadCfdPackage("/nonexistent/viz.zip", package, cfdError));
        // Each message must be present and free of Cyrillic in every language.
        for (const std::string& message : {checkSliceEligibility(one), niftiError, cfdError}) {
            EXPECT_FALSE(message.empty());
            EXPECT_FALSE(hasCyrillic(QString::fromStdString(message))) << message;
        }
        EXPECT_EQ(niftiError, lookupText("niftiUnreadable"));
    }
    selectLanguage(kEnglish);
    // English is pinned to its literal once, then language 0 is restored for later tests.
    EXPECT_EQ(checkSliceEligibility(one), "MPR needs a series of at least two slices.");
    selectLanguage(0);
}

// A Russian user sees the texts the windows showed before they came from the table.
TEST(LanguageMessages, RussianTextsAreTheFormerLiterals) {
    ASSERT_TRUE(selectLanguage(0));
    EXPECT_STREQ(lookupText("vrSetTitle"), "Качество и палитра");
    EXPECT_STREQ(lookupText("mprEmptyHint"), "Маска пуста — кисть B, ластик E, заливка F (тулбар «Сегмент»)");
    EXPECT_STREQ(presetName(0), "Кости");
    EXPECT_STREQ(presetName(kCustomPreset), "Своё");
    EXPECT_STREQ(baseShortName(3), "Кость+кожа");
    EXPECT_STREQ(baseShortName(8), "MIP");
    // tableText fills the table's pattern with its arguments: 12.34 shows as 12.3 and 1.26 as 1.3,
    // one decimal.
    EXPECT_EQ(tableText("maskVoxels", 123ull), "Регион: 123 вокс.");
    EXPECT_EQ(tableText("measMm", 12.34), "12.3 мм");
    EXPECT_EQ(tableText("regionStlDone", 7u, 1.26), "Регион: 7 треугольников (1.3 МБ)\nФайл записан.");
    EXPECT_EQ(VrWindow::measurementText(4.5f), QString::fromUtf8("4.5 мм"));
}

} // namespace
