// The order dialog as a real window against order_service.py on 127.0.0.1: Send in both modes, the
// server's answer and failures, packing refusals, cancel during the upload and the polling, the
// received mask applied through openSmartFillDialog, a wrong-size mask refused, and temporary files
// gone on every path.

#include "order_service.h"
#include "qt_app.h"
#include "volume/fake_prompts.h"
#include "volume/series_host.h"

#include "load/ini_file.h"
#include "load/text_table.h"
#include "net/order_settings.h"
#include "net/ui/order_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vel;
using ordertest::kKey;
using testing_support::click;
using testing_support::key;
using testing_support::qtApp;
using testing_support::spin;
using testing_support::waitFor;

namespace {

// Converts the UTF-8 text behind a key to a QString, so it compares directly with the dialog's
// status and window texts.
QString text(const char* k) { return QString::fromUtf8(lookupText(k)); }

// Reads the whole file as bytes; a path that cannot be opened yields an empty string, so a missing
// report shows up as a failed find rather than a crash.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One service and one loaded case serve the whole suite. Each test gets its own host copy of the
// state, a shown parent window and at most one live dialog, which TearDown deletes before joining
// the workers and checking that no temporary file is left.
class OrderDialogTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        world_ = std::make_unique<ordertest::OrderWorld>();
        ASSERT_GT(world_->service.port(), 0);
        std::string message;
        // The daikon series is loaded once; every test starts from this volume and its fifty-voxel
        // mask.
        ASSERT_TRUE(ordertest::loadCase(series_, state_.volume, state_.mask, message)) << message;
    }
    static void TearDownTestSuite() { world_.reset(); }

    // The settings are rewritten for each test because Send saves the address and comment to
    // order.ini. The mask is set back to fifty voxels with the contour off, so the checks on a
    // count of 50 and on showContour hold whatever an earlier test did.
    void SetUp() override {
        qtApp();
        selectLanguage(0);
        ASSERT_TRUE(writeOrderSettings(false, world_->service.url("/submit"), "", kKey));
        ASSERT_TRUE(writeOrderSettings(true, world_->service.url("/mask"), "", kKey));
        ASSERT_TRUE(ordertest::setFiftyVoxelMask(state_.mask, state_.volume));
        state_.edit.showContour = false;
        host_.series = series_;
        host_.state = state_;
        // The dialog is created as a child of this shown 900 by 700 window.
        parent_ = std::make_unique<QWidget>();
        parent_->resize(900, 700);
        parent_->show();
    }
    void TearDown() override {
        // The QPointer is null once the dialog has been deleted during the test or has closed
        // itself, and deleting null does nothing.
        delete dialog_.data();
        // Workers are joined before leftovers are listed; a worker still running could still be
        // writing or removing its files.
        order::joinWorkers();
        EXPECT_TRUE(leftovers().empty());
    }

    // Each dialog reads its own copy of the state through the host. The warn hook records "caption
    // | message" instead of showing a box, and the short spin lets the window show and lay out
    // before its geometry is checked.
    OrderDialog& open(bool smartFill, const VolumeState& state = state_) {
        host_.state = state;
        dialog_ = new OrderDialog(parent_.get(), OrderColours{}, host_, smartFill);
        dialog_->warn = [this](const QString& caption, const QString& message) {
            warnings_.push_back(caption + " | " + message);
        };
        dialog_->show();
        spin(30);
        return *dialog_;
    }

    // Returns false when waitFor gives up while the dialog is still busy.
    static bool idle(OrderDialog& d) {
        return waitFor([&] { return !d.busy(); });
    }

    static std::vector<std::string> leftovers() { return world_->leftovers(); }
    static fs::path lastReport() { return world_->lastReport(".json"); }

    static std::unique_ptr<ordertest::OrderWorld> world_;
    static SeriesList series_;
    static VolumeState state_;
    // The prompts must be declared before the host, which is constructed with a reference to them;
    // members are initialised in declaration order.
    volume_test::FakePrompts prompts_;
    volume_test::SeriesHost host_{prompts_};
    std::unique_ptr<QWidget> parent_;
    // A QPointer, so TearDown does not delete a dialog that is already gone.
    QPointer<OrderDialog> dialog_;
    std::vector<QString> warnings_;
};

std::unique_ptr<ordertest::OrderWorld> OrderDialogTest::world_;
SeriesList OrderDialogTest::series_;
VolumeState OrderDialogTest::state_;

// Language 1 must give the English order texts below, and language 8 the smart-fill title that
// follows.
TEST_F(OrderDialogTest, OpensWithItsModeTextsAndSettingsInTheLanguageChosen) {
    selectLanguage(1);
    OrderDialog& order = open(false);
    EXPECT_EQ(order.size(), QSize(480, 232));
    EXPECT_EQ(order.objectName(), "veldor_order");
    EXPECT_EQ(order.windowTitle(), "CFD order (mask + CT)");
    EXPECT_EQ(order.status(), "The CT series and mask will be sent to the analysis service");
    EXPECT_EQ(order.urlEdit().text().toStdString(), world_->service.url("/submit"));
    EXPECT_EQ(order.urlEdit().geometry(), QRect(16, 72, 448, 20));
    EXPECT_EQ(order.commentEdit().geometry(), QRect(16, 126, 448, 20));
    // The key is sent, never shown, and nothing has the focus.
    for (const QLineEdit* edit : order.findChildren<QLineEdit*>()) EXPECT_NE(edit->text(), kKey);
    EXPECT_FALSE(order.urlEdit().hasFocus() || order.commentEdit().hasFocus());
    // The first dialog goes before the second is opened, so dialog_ then tracks only the
    // smart-fill one.
    delete dialog_.data();
    selectLanguage(8);
    OrderDialog& smart = open(true);
    EXPECT_EQ(smart.windowTitle(), "Akıllı doldurma (YSA sunucusu)");
    EXPECT_EQ(smart.status(), text("smHint"));
    EXPECT_EQ(smart.urlEdit().text().toStdString(), world_->service.url("/mask"));
}

// A 1 ms timer records each change of status during the upload, because the waiting text is
// replaced by the server's answer before idle() returns.
TEST_F(OrderDialogTest, OrderSendShowsTheAnswerAndKeepsTheFields) {
    OrderDialog& d = open(false);
    d.commentEdit().setText(QStringLiteral("левый \"край\""));
    std::vector<QString> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.empty() || seen.back() != d.status()) seen.push_back(d.status());
    });
    watch.start(1);
    click(d, OrderDialog::sendRect().center());
    // Send only starts the worker, so the dialog is busy as soon as the click returns.
    EXPECT_TRUE(d.busy());
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(d.status(), text("orderDone") + "  заказ A17 принят");
    EXPECT_TRUE(warnings_.empty());
    EXPECT_NE(std::find(seen.begin(), seen.end(), text("orderWait")), seen.end());
    const std::string report = readText(lastReport());
    EXPECT_NE(report.find(R"("problem": null)"), std::string::npos) << report;
    EXPECT_NE(report.find(R"("mask_voxels": 50)"), std::string::npos) << report;
    EXPECT_NE(
        report.find(R"(\"comment\":\"\u043b\u0435\u0432\u044b\u0439 \\\"\u043a\u0440\u0430\u0439\\\"\")"),
        std::string::npos)
        << report;
    // order.ini holds what was sent, owner-only; the key stays as installed.
    const OrderSettings saved = readOrderSettings();
    EXPECT_EQ(saved.url, world_->service.url("/submit"));
    EXPECT_EQ(saved.key, kKey);
    EXPECT_EQ(saved.comment, "левый \"край\"");
    struct stat st {};
    ASSERT_EQ(::stat(orderIniPath().c_str(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OrderDialogTest, ServerFailuresShowInTheStatusAndLeaveTheDialogReady) {
    OrderDialog& d = open(false);
    struct Case {
        std::string path;
        QString status;
    };
    // All cases run on the same dialog, which shows that it is ready for another Send after each
    // failure; the last case succeeds after two failures.
    for (const Case& c : {Case{"/fail", text("orderFail") + "  " + text("orderServerCode") + " 500: boom"},
                          Case{"/created", text("orderFail") + "  " + text("orderServerCode") +
                                               " 201: created, not accepted"},
                          Case{"/submit", text("orderDone") + "  заказ A17 принят"}}) {
        SCOPED_TRACE(c.path);
        d.urlEdit().setText(QString::fromStdString(world_->service.url(c.path)));
        click(d, OrderDialog::sendRect().center());
        ASSERT_TRUE(idle(d));
        EXPECT_EQ(d.status(), c.status);
    }
    // A dead address ends as a network error, not as a hang.
    d.urlEdit().setText(QStringLiteral("http://127.0.0.1:1/submit"));
    click(d, OrderDialog::sendRect().center());
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(d.status().startsWith(text("orderFail") + "  " + text("orderNetFail")))
        << d.status().toStdString();
}

// Smart fill builds the volume series when Send is pressed; a mask painted on another series goes
// only after the user agrees: Cancel sends nothing and keeps the mask.
TEST_F(OrderDialogTest, SmartFillAsksBeforeItDropsAMaskOfAnotherSeries) {
    // A volume of another series leaves the painted mask unmatched, so Send first asks a question.
    // FakePrompts answers it with a refusal, so nothing starts, nothing is warned and the mask of
    // 50 voxels stays.
    VolumeState otherSeries = state_;
    otherSeries.volume.seriesUid = "1.2.3.999";
    OrderDialog& d = open(true, otherSeries);
    click(d, OrderDialog::sendRect().center());
    EXPECT_FALSE(d.busy());
    ASSERT_EQ(prompts_.questions.size(), 1u);
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(host_.state.mask.count, 50u);
    EXPECT_EQ(host_.state.volume.seriesUid, "1.2.3.999");
}

// Both refusals are order mode. The number of files in the service's report folder is taken before
// each Send and must be unchanged after it, which shows that nothing reached the service.
TEST_F(OrderDialogTest, PackingRefusalsWarnAndSendNothing) {
    VolumeState otherSeries = state_;
    otherSeries.volume.seriesUid = "1.2.3.999";
    VolumeState emptyMask = state_;
    clearMask(emptyMask.mask);
    struct Case {
        const VolumeState* state;
        bool smartFill;
        const char* key;
    };
    for (const Case& c :
         {Case{&otherSeries, false, "orderNoSeries"}, Case{&emptyMask, false, "orderNoMask"}}) {
        SCOPED_TRACE(c.key);
        const size_t reports =
            std::distance(fs::directory_iterator(world_->reports.path()), fs::directory_iterator());
        warnings_.clear();
        OrderDialog& d = open(c.smartFill, *c.state);
        click(d, OrderDialog::sendRect().center());
        EXPECT_FALSE(d.busy());
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_EQ(warnings_[0], text("orderTitle") + " | " + text(c.key));
        // The packing text stays as the status after the refusal.
        EXPECT_EQ(d.status(), text("orderZipping"));
        // Gives a delayed upload time to arrive before the report files are counted again.
        spin(100);
        EXPECT_EQ(
            size_t(std::distance(fs::directory_iterator(world_->reports.path()), fs::directory_iterator())),
            reports);
        // Deleted here so the next case opens a fresh dialog with its own state.
        delete dialog_.data();
    }
    // An empty mask is no obstacle to smart fill, which sends the series alone.
    warnings_.clear();
    // /mask500 makes the service answer with a failure, and its text in the status shows that the
    // series did reach the service.
    OrderDialog& d = open(true, emptyMask);
    d.urlEdit().setText(QString::fromStdString(world_->service.url("/mask500")));
    click(d, OrderDialog::sendRect().center());
    EXPECT_TRUE(warnings_.empty());
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(d.status(), text("orderFail") + "  model crashed");
}

// The upload stalls at /stall, and the smart fill at /mask202 keeps polling; the close button is
// clicked once each shows its running text.
TEST_F(OrderDialogTest, CancelStopsTheUploadAndThePolling) {
    struct Case {
        bool smartFill;
        const char* path;
        QString running; // the start of what shows before the cancel
    };
    for (const Case& c :
         {Case{false, "/stall", text("orderWait")}, Case{true, "/mask202", text("orderSend") + " NN… 0:0"}}) {
        SCOPED_TRACE(c.path);
        OrderDialog& d = open(c.smartFill);
        d.urlEdit().setText(QString::fromStdString(world_->service.url(c.path)));
        click(d, OrderDialog::sendRect().center());
        ASSERT_TRUE(waitFor([&] { return d.status().startsWith(c.running); })) << d.status().toStdString();
        // Cancel leaves the window open and not busy. After the worker is joined and the queue is
        // run, the status must still be the cancel text, so no late message from the worker
        // replaces it.
        click(d, OrderDialog::closeButtonRect().center());
        EXPECT_FALSE(d.busy());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.status(), text("orderCancel"));
        order::joinWorkers();
        spin(50);
        EXPECT_EQ(d.status(), text("orderCancel"));
        EXPECT_TRUE(leftovers().empty());
        delete dialog_.data();
    }
    // Esc while polling closes the window and ends the worker too.
    OrderDialog& d = open(true);
    bool closed = false;
    d.onClosed = [&] { closed = true; };
    click(d, OrderDialog::sendRect().center());
    ASSERT_TRUE(waitFor([&] { return d.status() == text("orderWait"); }));
    key(d.urlEdit(), Qt::Key_Escape);
    EXPECT_TRUE(closed);
    order::joinWorkers();
}

// Messages the cancelled worker had already sent are not taken for those of the next Send: the
// failure of the first upload, still queued when the user cancels and sends again, leaves the second
// one running and shown.
TEST_F(OrderDialogTest, CancelledWorkersLateMessagesLeaveTheNextSendAlone) {
    OrderDialog& d = open(false);
    d.urlEdit().setText(QString::fromStdString(world_->service.url("/fail")));
    click(d, OrderDialog::sendRect().center());
    // The first worker ends with its answer queued: nothing is delivered while this thread waits.
    order::joinWorkers();
    click(d, OrderDialog::closeButtonRect().center());
    ASSERT_EQ(d.status(), text("orderCancel"));
    d.urlEdit().setText(QString::fromStdString(world_->service.url("/stall")));
    // The second Send starts at once; the stale failure is delivered during the waits below.
    click(d, OrderDialog::sendRect().center());
    ASSERT_TRUE(d.busy());
    ASSERT_TRUE(waitFor([&] { return d.status().startsWith(text("orderWait")); }))
        << d.status().toStdString();
    // After the queued failure has been delivered, the second upload must still be busy and still
    // show the waiting text.
    spin(100);
    EXPECT_TRUE(d.busy());
    EXPECT_TRUE(d.status().startsWith(text("orderWait"))) << d.status().toStdString();
    // Cancels the stalled upload so TearDown does not wait on it.
    click(d, OrderDialog::closeButtonRect().center());
}

// Drives the dialog that openSmartFillDialog shows: the address, then Send.
void sendFromTheOpenDialog(const std::string& url) {
    // The timer is armed before the blocking openSmartFillDialog call and fires from inside that
    // call's event processing, once the dialog is showing.
    QTimer::singleShot(50, [url] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<OrderDialog*>(w);
            if (!d || !d->isVisible()) continue;
            d->urlEdit().setText(QString::fromStdString(url));
            click(*d, OrderDialog::sendRect().center());
            // Never a hang: a dialog still open after a minute is closed.
            QTimer::singleShot(60000, d, [d] { d->requestClose(); });
        }
    });
}

// The received 18 voxels replace the 50 painted ones, turn the contour on and come back as the
// status string.
TEST_F(OrderDialogTest, SmartFillReplacesTheMaskAndTurnsTheContourOn) {
    sendFromTheOpenDialog(world_->service.url("/mask"));
    const std::string status = order::openSmartFillDialog(parent_.get(), OrderColours{}, host_);
    EXPECT_EQ(status, std::string(lookupText("smGot")) + " 18 v.");
    EXPECT_EQ(host_.state.mask.count, 18u);
    EXPECT_TRUE(host_.state.edit.showContour);
    // Smart fill keeps the order's address.
    EXPECT_EQ(readOrderSettings().url, world_->service.url("/submit"));
    // Smart fill saves only the mask address, under url_mask; 511 is the read length handed to
    // iniRead.
    EXPECT_EQ(iniRead(orderIniPath(), "order", "url_mask", "", 511), world_->service.url("/mask"));
}

// A refused mask leaves count, bytes and generation as they were; an unchanged generation shows
// that no replacement ran, not just that the bytes matched.
TEST_F(OrderDialogTest, WrongSizeMaskIsRefusedAndTheMaskStays) {
    const int32_t generation = host_.state.mask.generation;
    const MaskBytes before = host_.state.mask.bytes;
    sendFromTheOpenDialog(world_->service.url("/maskbad"));
    const std::string status = order::openSmartFillDialog(parent_.get(), OrderColours{}, host_);
    EXPECT_EQ(status.rfind(std::string(lookupText("orderFail")) + "  ", 0), 0u) << status;
    EXPECT_NE(status.find("не совпал"), std::string::npos) << status;
    EXPECT_EQ(host_.state.mask.count, 50u);
    EXPECT_EQ(host_.state.mask.generation, generation);
    EXPECT_EQ(host_.state.mask.bytes, before);
    EXPECT_FALSE(host_.state.edit.showContour);
}

TEST_F(OrderDialogTest, ClosingBeforeTheMaskComesAppliesNothing) {
    // Closes the dialog through its header button before Send, so openSmartFillDialog returns an
    // empty status and applies nothing.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<OrderDialog*>(w); d && d->isVisible())
                click(*d, d->headerCloseRect().center());
    });
    EXPECT_EQ(order::openSmartFillDialog(parent_.get(), OrderColours{}, host_), "");
    EXPECT_EQ(host_.state.mask.count, 50u);
}

} // namespace
