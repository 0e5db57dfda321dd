// The dialogs on the real main window under Xvfb: the shortcuts page rebinds a key in keys.ini and
// in the window's key handling at once, reset restores the defaults, the help page leads to the
// shortcuts page, and the tags page lists the shown image's elements.

#include "app/key_bindings.h"
#include "app/main_window.h"
#include "load/ini_file.h"
#include "load/text_table.h"
#include "view/panes.h"
#include "view/shortcuts_page.h"

#include "app_data_env.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>

namespace {

using testing_support::key;
using testing_support::press;

// The dialog window on screen, null when none.
vel::DialogFrame* shownDialog() {
    // Checks every top-level widget without stopping at the first match, so if several visible
    // ones share the object name, the last one listed wins. Hidden widgets are skipped, so a
    // dialog that is closed but not yet deleted reads as none.
    vel::DialogFrame* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("veldor_dlg") && w->isVisible())
            found = static_cast<vel::DialogFrame*>(w);
    return found;
}

// The index into `vel::keyCommands()` serves both as the shortcuts page row and as the binding
// slot given to `setKeyBinding`. An unknown name gives -1.
int rowOf(std::string_view command) {
    const auto commands = vel::keyCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (command == commands[i].name) return int(i);
    return -1;
}

class DialogsWindowTest : public ::testing::Test {
  protected:
    // The language is chosen, and the bindings loaded, before the window opens, so its key
    // handling and the looked-up titles match what the tests expect.
    void SetUp() override {
        if (const std::string why = testing_support::windowTestUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        vel::selectLanguage(1);
        vel::loadKeyBindings();
        window_ = testing_support::openDaikonWindow(state_);
    }
    // The window goes before the language is switched back, so nothing of it outlives the language
    // it was built with.
    void TearDown() override {
        window_.reset();
        vel::selectLanguage(0);
    }

    // Opens the dialog of `kind` and runs `script` on it from inside its modal loop; the script
    // closes it. Fails the test when no dialog shows.
    void withDialog(vel::dlg::Kind kind, const std::function<void(vel::DialogFrame&)>& script) {
        bool shown = false, ownerBlocked = false;
        // `showDialog` below blocks in the dialog's modal loop, so this timer, queued beforehand,
        // fires inside that loop while the dialog is up.
        QTimer::singleShot(50, [&] {
            vel::DialogFrame* d = shownDialog();
            shown = d != nullptr;
            // Counts only when the dialog is itself the active modal widget, which means the main
            // window is blocked behind it.
            ownerBlocked = d && QApplication::activeModalWidget() == d;
            if (d) script(*d);
        });
        window_->showDialog(kind);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ownerBlocked);
        // Once `showDialog` has returned, no dialog may still be visible and no modal widget may
        // be left behind.
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    std::string keysIni(std::string_view command) const {
        return vel::iniRead(appData_.dir() / "keys.ini", "keys", command, "", 79);
    }
    // The tool is reset to 0 first, so the result reflects this key alone; a key with no binding
    // leaves it at 0.
    int toolAfterKey(int qtKey) {
        window_->setTool(0);
        key(*window_, qtKey);
        return state_.viewer.view.tool;
    }

    vel::AppState state_;
    testing_support::TempAppData appData_;
    std::unique_ptr<vel::MainWindow> window_;
};

TEST_F(DialogsWindowTest, RebindingChangesKeysIniAndTheKeyAtOnce) {
    // By default Z selects tool 2, the one `tool:zoom` is tested against below.
    ASSERT_EQ(toolAfterKey(Qt::Key_Z), 2);
    withDialog(vel::dlg::Kind::Keys, [](vel::DialogFrame& d) {
        // Clicking the centre of the row, placed by the dialog's size and scroll, sets the row
        // waiting for a key; K becomes its binding, and with nothing pending, Escape closes the
        // page.
        press(d, vel::ShortcutsPage::rowRect(rowOf("tool:zoom"), d.size(), d.scroll()).center());
        key(d, Qt::Key_K);
        key(d, Qt::Key_Escape);
    });
    // The new binding is stored in keys.ini as 0x4B, the value of `Qt::Key_K`.
    EXPECT_EQ(keysIni("tool:zoom"), "0x4B,0");
    EXPECT_EQ(toolAfterKey(Qt::Key_K), 2);
    // Z no longer selects anything, so the tool stays at the 0 that `toolAfterKey` set.
    EXPECT_EQ(toolAfterKey(Qt::Key_Z), 0);
}

// The first Escape only cancels the waiting row, with the page still up; the second one closes it.
// Nothing is written to keys.ini, and P keeps tool 3.
TEST_F(DialogsWindowTest, EscCancelsAPendingRebindingAndKeepsThePageOpen) {
    bool openWhilePending = false;
    withDialog(vel::dlg::Kind::Keys, [&](vel::DialogFrame& d) {
        press(d, vel::ShortcutsPage::rowRect(rowOf("tool:pan"), d.size(), d.scroll()).center());
        key(d, Qt::Key_Escape);
        openWhilePending = shownDialog() == &d;
        key(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(openWhilePending);
    EXPECT_EQ(keysIni("tool:pan"), "");
    EXPECT_EQ(toolAfterKey(Qt::Key_P), 3);
}

// Reset, then the close button.
TEST_F(DialogsWindowTest, ResetRestoresEveryDefault) {
    // Two commands are rebound beforehand, so reset has something to undo in both the file and the
    // key handling.
    vel::setKeyBinding(rowOf("tool:zoom"), 0x4B, false);
    vel::setKeyBinding(rowOf("frame:next"), 0x28, true);
    withDialog(vel::dlg::Kind::Keys, [](vel::DialogFrame& d) {
        // `resetRect` is placed by the dialog size alone, whereas `rowRect` also takes the scroll.
        press(d, vel::ShortcutsPage::resetRect(d.size()).center());
        press(d, d.closeRect().center());
    });
    EXPECT_EQ(keysIni("tool:zoom"), "");
    EXPECT_EQ(keysIni("frame:next"), "");
    EXPECT_EQ(toolAfterKey(Qt::Key_Z), 2);
    // Starting from frame 0, Down moving to frame 1 shows that the default binding of `frame:next`
    // works again.
    vel::setFrame(window_->viewer().view, window_->viewer().series, 0);
    key(*window_, Qt::Key_Down);
    EXPECT_EQ(window_->viewer().view.currentFrame, 1);
}

TEST_F(DialogsWindowTest, HelpLinkOpensTheShortcutsPage) {
    QString second;
    QTimer::singleShot(50, [&] {
        vel::DialogFrame* help = shownDialog();
        if (!help) return;
        // Scrolled to the end so that the link, which follows the command rows, is in view.
        help->setScroll(help->maxScroll());
        // The link sits after the command rows; find it by the pointer shape the page asks for.
        for (int y = vel::dlg::kContentTop; y < help->height(); y += 4) {
            QMouseEvent move(QEvent::MouseMove, QPointF(40, y), QPointF(help->mapToGlobal(QPoint(40, y))),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(help, &move);
            // The link is found by the pointer shape that hovering over it sets, not by a
            // hard-coded position.
            if (help->cursor().shape() == Qt::PointingHandCursor) {
                press(*help, {40, y});
                break;
            }
        }
        // Queued from inside the first timer, so it fires after the click, once the next page is
        // showing.
        QTimer::singleShot(50, [&] {
            if (vel::DialogFrame* keys = shownDialog()) {
                second = keys->windowTitle();
                key(*keys, Qt::Key_Escape);
            }
        });
    });
    window_->showDialog(vel::dlg::Kind::Help);
    // If the shortcuts page never showed, `second` stays empty and this check fails.
    EXPECT_EQ(second, QString::fromUtf8(vel::lookupText("keysTitle2")));
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(DialogsWindowTest, TagsPageListsTheShownImageWithStoredValues) {
    window_->loadPaths({testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm"});
    const vel::DicomImage* image =
        vel::paneImage(window_->viewer().view, window_->viewer().series, window_->viewer().view.activePane);
    ASSERT_NE(image, nullptr);
    int rows = -1;
    bool escFromListCloses = false;
    QString title, firstTag, patientName;
    withDialog(vel::dlg::Kind::Tags, [&](vel::DialogFrame& d) {
        title = d.windowTitle();
        // Without a tree widget, `rows` stays -1 and the row count check fails.
        if (auto* list = d.findChild<QTreeWidget*>()) {
            rows = list->topLevelItemCount();
            firstTag = list->topLevelItem(0)->text(0);
            for (int i = 0; i < rows; ++i)
                if (list->topLevelItem(i)->text(0) == QLatin1String("0010,0010"))
                    patientName = list->topLevelItem(i)->text(2);
            key(*list, Qt::Key_Escape);
            // Escape sent to the list itself has to close the whole dialog.
            escFromListCloses = shownDialog() == nullptr;
        }
        // A fallback close, so that `showDialog` still returns when Escape on the list failed.
        if (shownDialog()) key(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(escFromListCloses);
    EXPECT_EQ(title, QString::fromUtf8(vel::lookupText("tags")));
    EXPECT_EQ(rows, int(image->tags.size()));
    // Each tag is written as four upper-case hex digits for the group and for the element; group
    // 0x0010, element 0x0010 gives "0010,0010".
    EXPECT_EQ(firstTag, QString::asprintf("%04X,%04X", image->tags[0].group, image->tags[0].element));
    // The stored name, though the viewer hides it.
    EXPECT_TRUE(state_.viewer.switches.anonymised);
    EXPECT_EQ(patientName, QStringLiteral("CompressedSamples^CT1"));
}

} // namespace
