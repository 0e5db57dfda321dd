// The dialog frame and its pages without the main window: tag rows of real files, scrolling bounds,
// the shortcuts page's key capture, and modal loops that end only their own window.

#include "view/dialog_frame.h"
#include "view/help_page.h"
#include "view/shortcuts_page.h"
#include "view/tags_page.h"

#include "qt_app.h"
#include "real_images.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vel;

namespace {

using testing_support::key;
using testing_support::press;

// A key table that records what the page binds.
class RecordingTable final : public ShortcutTable {
  public:
    // Reports a fixed number of rows with placeholder labels and the same key text for every row;
    // only bind and reset change anything, and they only append to binds or count resets.
    explicit RecordingTable(int rows) : rows_(rows) {}
    int rowCount() const override { return rows_; }
    QString label(int row) const override { return QStringLiteral("command %1").arg(row); }
    QString keyText(int) const override { return QStringLiteral("W"); }
    // Keeps the row, the Qt key code and whether Ctrl was held; every other modifier is dropped,
    // so the cases can only tell Ctrl apart.
    void bind(int row, const QKeyEvent& e) override {
        binds.push_back({row, e.key(), e.modifiers().testFlag(Qt::ControlModifier)});
    }
    // Only counts the calls; recorded binds stay as they are, so a reset followed by a key shows
    // up as a change in binds alone.
    void reset() override { ++resets; }

    // One record per bind call, in call order; the Esc and reset cases expect the list to stay
    // empty.
    struct Bind {
        int row, key;
        bool ctrl;
    };
    std::vector<Bind> binds;
    int resets = 0;

  private:
    int rows_;
};

// The accent is cyan, which no other field set here uses, so the chip case can count exact accent
// pixels without mistaking them for other page colours.
const ThemeColours kStyle = [] {
    ThemeColours s;
    s.panel = Qt::black;
    s.border = Qt::gray;
    s.text = Qt::white;
    s.dimText = Qt::lightGray;
    s.accent = Qt::cyan;
    s.face = Qt::darkGray;
    s.activeCard = Qt::blue;
    return s;
}();

// Sends a vertical wheel event at a fixed point inside the frame. In the scroll case a negative
// angle moves toward the end and a positive one back toward zero; 120·20 is twenty notches, more
// than either page needs, so the case checks the clamping.
void wheel(QWidget& w, int angle) {
    QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// Runs the frame modally while `script` acts on it from inside its loop.
void runWith(DialogFrame& frame, std::function<void()> script) {
    // With the frame as context, the script runs once exec's event loop is spinning. The script
    // must close the frame itself, or exec never returns.
    QTimer::singleShot(0, &frame, std::move(script));
    frame.exec();
}

// Builds a 700×560 frame with no parent around a ShortcutsPage that refers to the table; the table
// must outlive the frame.
std::unique_ptr<DialogFrame> shortcutsFrame(RecordingTable& table) {
    return std::make_unique<DialogFrame>(nullptr, QStringLiteral("Keyboard shortcuts"), QSize(700, 560),
                                         std::make_unique<ShortcutsPage>(table), kStyle);
}

// Takes the first row with that tag. The "<missing>" text makes a failed lookup visible in the
// assertion message instead of passing an empty string.
QString valueOf(const std::vector<TagRow>& rows, const QString& tag) {
    for (const TagRow& r : rows)
        if (r.tag == tag) return r.value;
    return QStringLiteral("<missing>");
}

} // namespace

// The tag column is four uppercase hex digits of group and element joined by a comma; group 0x0010
// and element 0x0010 give "0010,0010". The VR column is the entry's VR read as Latin-1.
TEST(TagRows, OneRowPerEntryInListOrder) {
    const DicomImage img = testing_support::realImage("pydicom/test_files/CT_small.dcm");
    const std::vector<TagRow> rows = tagRows(img);
    ASSERT_EQ(rows.size(), img.tags.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TagEntry& e = img.tags[i];
        EXPECT_EQ(rows[i].tag, QString::asprintf("%04X,%04X", e.group, e.element));
        EXPECT_EQ(rows[i].vr, QString::fromLatin1(e.vr));
    }
    EXPECT_EQ(valueOf(rows, "0010,0010"), QStringLiteral("CompressedSamples^CT1"));
    EXPECT_EQ(valueOf(rows, "0008,0060"), QStringLiteral("CT"));
}

// Each case loads one file from the character-set folder and compares the shown value with a UTF-8
// literal. The value must come out decoded in the file's declared character set, not as raw bytes.
TEST(TagRows, TextShownInTheDatasetCharacterSet) {
    struct Case {
        const char* file;
        const char* tag;
        const char* expected;
    };
    for (const Case& c :
         {Case{"chrRuss.dcm", "0010,0010", "Люкceмбypг"}, Case{"chrGerm.dcm", "0010,0010", "Äneas^Rüdiger"},
          Case{"chrX1.dcm", "0010,0010", "Wang^XiaoDong=王^小東="},
          Case{"chrRuss.dcm", "0008,0005", "ISO_IR 144"}}) {
        // Names the file in any failure, since one loop runs all four cases.
        SCOPED_TRACE(c.file);
        const DicomImage img =
            testing_support::realImage((std::string("pydicom/charset_files/") + c.file).c_str());
        EXPECT_EQ(valueOf(tagRows(img), c.tag), QString::fromUtf8(c.expected));
    }
}

// Worked numbers: 24 rows give 8 + 672 + 8 = 688 pixels of content, and the visible height is 466,
// so the maximum is 222. Three rows give 100, which is less than 466, so the maximum is 0 and
// every step clamps there.
TEST(DialogFrame, ScrollStaysWithinContent) {
    struct Case {
        const char* name;
        int rows;
        int expectedMax;
    };
    // Content 8 + rows·28 + 8 against a visible height of 560 − 42 − 52.
    for (const Case& c : {Case{"long page scrolls to its end", 24, 16 + 24 * 28 - 466},
                          Case{"short page does not scroll", 3, 0}}) {
        SCOPED_TRACE(c.name);
        RecordingTable table(c.rows);
        auto frame = shortcutsFrame(table);
        EXPECT_EQ(frame->maxScroll(), c.expectedMax);
        wheel(*frame, -120 * 20);
        EXPECT_EQ(frame->scroll(), c.expectedMax);
        key(*frame, Qt::Key_Up);
        // Up steps 40 back from the end: 222 becomes 182. On the short page max(0, −40) keeps it
        // at 0.
        EXPECT_EQ(frame->scroll(), std::max(0, c.expectedMax - 40));
        key(*frame, Qt::Key_PageUp);
        EXPECT_EQ(frame->scroll(), 0);
        key(*frame, Qt::Key_PageDown);
        // PageUp from 182 has already clamped to 0. PageDown from 0 then gives min(200, 222) = 200
        // on the long page and 0 on the short one.
        EXPECT_EQ(frame->scroll(), std::min(200, c.expectedMax));
        wheel(*frame, 120 * 20);
        EXPECT_EQ(frame->scroll(), 0);
    }
}

// The first Esc only drops the pending row and keeps the window open. The second Esc closes it,
// which lets runWith return. Esc is never recorded as a binding.
TEST(ShortcutsPage, EscCancelsAPendingRebindingBeforeItClosesThePage) {
    RecordingTable table(24);
    auto frame = shortcutsFrame(table);
    // shortcutsFrame always builds the frame with a ShortcutsPage, so this downcast names the real
    // type.
    auto& page = static_cast<ShortcutsPage&>(frame->page());
    bool openAfterFirstEsc = false;
    int pendingBeforeEsc = -1;
    runWith(*frame, [&] {
        // The centre of row 3's rectangle at scroll 0; clicking it marks that row as waiting for a
        // key.
        press(*frame, ShortcutsPage::rowRect(3, frame->size(), 0).center());
        pendingBeforeEsc = page.pendingRow();
        key(*frame, Qt::Key_Escape);
        // Read inside the loop, between the two presses, because after the second Esc the window
        // is already closed.
        openAfterFirstEsc = frame->isVisible() && page.pendingRow() == -1;
        key(*frame, Qt::Key_Escape);
    });
    EXPECT_EQ(pendingBeforeEsc, 3);
    EXPECT_TRUE(openAfterFirstEsc);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(table.binds.empty());
}

// A modifier pressed on its own must not bind anything. The following key binds once, and its Ctrl
// state is recorded.
TEST(ShortcutsPage, NextKeyBindsTheSelectedRow) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int key;
        bool ctrl;
    };
    for (const Case& c : {Case{"plain key", {{Qt::Key_K, Qt::NoModifier}}, Qt::Key_K, false},
                          Case{"Ctrl pressed first waits for the key",
                               {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_K, Qt::ControlModifier}},
                               Qt::Key_K,
                               true}}) {
        SCOPED_TRACE(c.name);
        RecordingTable table(24);
        auto frame = shortcutsFrame(table);
        const auto& page = static_cast<const ShortcutsPage&>(frame->page());
        // A scrolled page binds the row under the pointer, not the one at that place unscrolled.
        frame->setScroll(56);
        // 56 is two rows of 28, so the spot where row 7 shows is where row 5 sits unscrolled. A
        // page that ignored the scroll would record row 5.
        press(*frame, ShortcutsPage::rowRect(7, frame->size(), frame->scroll()).center());
        for (const auto& [k, mods] : c.keys) key(*frame, k, mods);
        // Exactly one bind, so the Ctrl key pressed alone in the second case produced none.
        ASSERT_EQ(table.binds.size(), 1u);
        EXPECT_EQ(table.binds[0].row, 7);
        EXPECT_EQ(table.binds[0].key, c.key);
        EXPECT_EQ(table.binds[0].ctrl, c.ctrl);
        // Once a key is bound the row stops waiting, and a later key binds nothing.
        EXPECT_EQ(page.pendingRow(), -1);
    }
}

TEST(ShortcutsPage, WaitingRowShowsAnAccentChip) {
    RecordingTable table(24);
    auto frame = shortcutsFrame(table);
    press(*frame, ShortcutsPage::rowRect(3, frame->size(), 0).center());
    // grab paints the widget into a pixmap without showing it, so the check runs outside any modal
    // loop.
    const QImage img = frame->grab().toImage();
    auto accentPixels = [&](int row) {
        const QRect r = ShortcutsPage::rowRect(row, frame->size(), 0);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.width() / 2; x <= r.right(); ++x) n += QColor(img.pixel(x, y)) == kStyle.accent;
        return n;
    };
    EXPECT_GT(accentPixels(3), 40);
    EXPECT_EQ(accentPixels(4), 0);
}

TEST(ShortcutsPage, ResetRestoresDefaultsAndClearsTheSelection) {
    RecordingTable table(24);
    auto frame = shortcutsFrame(table);
    const auto& page = static_cast<const ShortcutsPage&>(frame->page());
    press(*frame, ShortcutsPage::rowRect(2, frame->size(), 0).center());
    // Selects row 2 first, so the reset has a pending row to clear.
    press(*frame, ShortcutsPage::resetRect(frame->size()).center());
    EXPECT_EQ(table.resets, 1);
    EXPECT_EQ(page.pendingRow(), -1);
    // Sent after the reset; because the selection is gone, K must not reach bind.
    key(*frame, Qt::Key_K);
    EXPECT_TRUE(table.binds.empty());
}

TEST(HelpPage, SetupLinkClosesAndAsksForTheShortcutsPage) {
    RecordingTable table(24);
    auto help = std::make_unique<HelpPage>(table, 700);
    // The page stays readable through this reference after ownership passes into the frame below.
    const HelpPage& page = *help;
    DialogFrame frame(nullptr, QStringLiteral("Help — VELDOR"), QSize(700, 560), std::move(help), kStyle);
    // The help content is taller than the 560-pixel frame, so a scroll range exists. The link is
    // clicked only after scrolling to the end.
    EXPECT_GT(frame.maxScroll(), 0);
    runWith(frame, [&] {
        frame.setScroll(frame.maxScroll());
        // setupLinkRect takes the current scroll, so the click lands where the link is drawn after
        // scrolling.
        press(frame, page.setupLinkRect(frame.scroll()).center());
    });
    // Clicking the link both ends the loop and leaves switchToKeys as the frame's result.
    EXPECT_EQ(frame.result(), PageAction::switchToKeys);
    EXPECT_FALSE(frame.isVisible());
}

// Nested exec calls unwind innermost first. The outer close must therefore take effect only after
// the inner loop returns, and the inner loop must not end because of it.
TEST(DialogFrame, ClosingOneWindowEndsOnlyItsOwnLoop) {
    RecordingTable table(3);
    auto outer = shortcutsFrame(table);
    auto inner = shortcutsFrame(table);
    std::vector<std::string> seen;
    runWith(*outer, [&] {
        runWith(*inner, [&] {
            // Closing the outer window first must leave the inner one running.
            outer->close();
            // Checked while the inner loop is still on the stack and the outer window is already
            // closed.
            seen.push_back(inner->isVisible() && inner->running() ? "inner runs" : "inner ended");
            inner->close();
        });
        seen.push_back("inner returned");
    });
    seen.push_back("outer returned");
    EXPECT_EQ(seen, (std::vector<std::string>{"inner runs", "inner returned", "outer returned"}));

    // The other order: the inner window closes, the outer one stays until its own close.
    seen.clear();
    runWith(*outer, [&] {
        // Closing the inner window returns only the inner runWith; the outer script continues
        // after it.
        runWith(*inner, [&] { inner->close(); });
        seen.push_back(outer->isVisible() && outer->running() ? "outer runs" : "outer ended");
        // Esc on the outer window closes it. That is the only way this outer runWith can return.
        key(*outer, Qt::Key_Escape);
    });
    // Only one entry, because nothing is pushed after the Esc.
    EXPECT_EQ(seen, std::vector<std::string>{"outer runs"});
    EXPECT_FALSE(outer->isVisible());
}

// Quitting the application while a dialog runs ends both the dialog and the main loop.
TEST(DialogFrame, ApplicationQuitEndsTheDialogAndTheMainLoop) {
    RecordingTable table(3);
    auto frame = shortcutsFrame(table);
    bool dialogReturned = false;
    // Runs once the main loop starts. It queues quit and then blocks in the dialog's own loop, so
    // the quit arrives while the dialog is running and must end both loops.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        frame->exec();
        dialogReturned = true;
    });
    // Guards the test against a loop that never ends; gone with the test.
    QTimer guard;
    guard.setSingleShot(true);
    // If no loop ends within 5000 ms, the main loop exits with code 1, so the check below fails
    // instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // Zero comes from the quit call; 1 means the guard fired.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(dialogReturned);
    EXPECT_FALSE(frame->isVisible());
}

int main(int argc, char** argv) {
    // The QApplication must exist before any widget is built. It is created before gtest reads
    // argv, and Qt may remove its own options from argc and argv.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
