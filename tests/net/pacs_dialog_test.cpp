// The PACS dialog as a real window under X: its rules without a server, cancel on close against a
// silent peer, and Check, Search, Download against Orthanc (DIMSE and DICOMweb) and dcmqrscp.

#include "fake_peer.h"
#include "net_test_util.h"
#include "pacs_servers.h"
#include "qt_app.h"

#include "load/ini_file.h"
#include "load/text_table.h"
#include "net/pacs_dates.h"
#include "net/ui/pacs_dialog.h"
#include "net/ui/pacs_selftest.h"
#include "net/ui/pacs_worker.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vel;
using namespace nettest;
namespace fs = std::filesystem;
using testing_support::click;
using testing_support::key;
using testing_support::qtApp;
using testing_support::spin;

namespace {

// Study UID of the CT sample. Rows are matched against it with starts_with, so padding kept on a
// record's UID does not stop the match.
const std::string kCtStudy = "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322";

// Converts from UTF-8 the same lookupText string the dialog shows, so status checks compare
// against exactly that text.
QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

// Waits until the dialog is idle again; false when it is still busy after `ms`.
bool waitIdle(const PacsDialog& d, int ms = 30000) {
    // Runs the event loop in 20 ms slices while the dialog reports busy, up to `ms`. It then gives
    // queued events 20 ms more, whether the loop ended idle or timed out.
    QElapsedTimer t;
    t.start();
    while (d.busy() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    spin(20);
    return !d.busy();
}

// Gives each test a shown 800x700 parent with a PacsDialog on it. The dialog's open-files callback
// stores the paths in opened_, and its settings file is pacs.ini under a temporary home.
class DialogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        parent_ = std::make_unique<QWidget>();
        parent_->resize(800, 700);
        parent_->show();
        dialog_ = new PacsDialog(
            parent_.get(), PacsColours{}, [this](const std::vector<fs::path>& f) { opened_ = f; },
            home_.path() / "pacs.ini");
        dialog_->show();
        spin(50);
    }
    void TearDown() override {
        // dialog_ is a QPointer, so it is null if the dialog was already destroyed, and deleting
        // null does nothing. Workers are joined only after the dialog is gone.
        delete dialog_.data();
        pacsdlg::joinWorkers();
    }

    // Sets the field's text directly, without key events.
    void set(PacsDialog::Field f, const std::string& value) {
        dialog_->field(f).setText(QString::fromStdString(value));
    }

    TempDir home_, received_;
    // Members are built in declaration order, so received_ already exists here. Each received file
    // lands in it while the fixture lives.
    ScopedEnv pacsDir_{"VELDOR_PACS_DIR", received_.path().c_str()};
    std::unique_ptr<QWidget> parent_;
    QPointer<PacsDialog> dialog_;
    std::vector<fs::path> opened_;
};

} // namespace

// Both empty gives an empty range, and one empty side gives an open-ended "from-" or "-to". Any
// unreadable side makes the whole result nullopt: day-first dotted dates, slashes, month 13, day
// 32, years before 1900 and seven digits.
TEST(PacsDates, FieldsFollowTheDateRules) {
    struct Case {
        const char* from;
        const char* to;
        std::optional<std::string> range;
    };
    const Case cases[] = {
        {"2024-01-05", "", "20240105-"},
        {"", "", ""},
        {"", "2024.12.31", "-20241231"},
        {"31.12.2024", "", std::nullopt},
        {"240105", "010524", "20240105-20240501"},
        {"5.1.24", "", std::nullopt},
        {"20241301", "", std::nullopt},
        {"2024/01/05", "abc", std::nullopt},
        {"18991231", "", std::nullopt},
        {"20240132", "", std::nullopt},
        {"1234567", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " / " + c.to);
        EXPECT_EQ(pacs::dateRange(c.from, c.to), c.range);
    }
}

TEST_F(DialogFixture, RulesThatNeedNoServer) {
    EXPECT_EQ(dialog_->objectName(), "veldor_pacsdlg");
    // The dialog comes up at a fixed size and shows the hint line before any action.
    EXPECT_EQ(dialog_->size(), QSize(640, 560));
    EXPECT_EQ(dialog_->mainStatus(), text("pacsHint"));
    // Settings defaults fill the server fields.
    EXPECT_EQ(dialog_->field(PacsDialog::kHost).text(), "127.0.0.1");
    EXPECT_EQ(dialog_->field(PacsDialog::kPort).text(), "104");
    EXPECT_EQ(dialog_->field(PacsDialog::kAet).text(), "ANY-SCP");
    // Download without a selection starts nothing.
    click(*dialog_, PacsDialog::downloadRect().center());
    EXPECT_FALSE(dialog_->busy());
    EXPECT_EQ(dialog_->mainStatus(), text("pacsPick"));
    // A bad date refuses the search.
    set(PacsDialog::kDateFrom, "5.1.24");
    // Return in the patient field starts a search, and the bad date stops it before the dialog
    // turns busy.
    key(dialog_->field(PacsDialog::kPatient), Qt::Key_Return);
    EXPECT_FALSE(dialog_->busy());
    EXPECT_EQ(dialog_->mainStatus(), text("pacsBadDate"));
    EXPECT_EQ(dialog_->mainKind(), PacsDialog::kError);
    // The port takes digits only.
    dialog_->field(PacsDialog::kPort).clear();
    // A letter typed into the emptied port field is dropped, so the field stays empty.
    key(dialog_->field(PacsDialog::kPort), Qt::Key_A);
    EXPECT_EQ(dialog_->field(PacsDialog::kPort).text(), "");
    // Scrolling: 10 rows fit, 20 rows scroll by at most 238 px.
    std::vector<PacsRow> rows(10);
    dialog_->takeResults(rows);
    testing_support::wheel(*dialog_, {300, 300}, -1200);
    // With 10 rows a large downward wheel leaves the offset at 0. With 20 rows the same wheel
    // stops at 238 rather than scrolling further.
    EXPECT_EQ(dialog_->scrollOffset(), 0);
    dialog_->takeResults(std::vector<PacsRow>(20));
    testing_support::wheel(*dialog_, {300, 300}, -1200);
    EXPECT_EQ(dialog_->scrollOffset(), 238);
    testing_support::wheel(*dialog_, {300, 100}, 1200); // above the table: nothing
    EXPECT_EQ(dialog_->scrollOffset(), 238);
    // A click picks the row under the pointer.
    dialog_->takeResults(std::vector<PacsRow>(3));
    click(*dialog_, dialog_->rowRect(2).center());
    EXPECT_EQ(dialog_->selectedRow(), 2);
}

TEST_F(DialogFixture, ClosingDuringAnOperationCancelsItAndTheWindowGoesAtOnce) {
    // The peer accepts one association, reads one message and then never answers until the client
    // closes. This keeps the Check operation busy indefinitely.
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (link.accept() && link.readMessage(rq)) link.waitForClose();
    });
    set(PacsDialog::kPort, std::to_string(peer.port()));
    bool closed = false;
    dialog_->onClosed = [&] { closed = true; };
    click(*dialog_, PacsDialog::checkRect().center());
    ASSERT_TRUE(dialog_->busy());
    // While the echo runs, its status shows an ellipsis.
    EXPECT_EQ(dialog_->echoStatus(), QString::fromUtf8("\u2026"));
    spin(300);
    // Clicking Search while busy does nothing.
    click(*dialog_, PacsDialog::searchRect().center());
    EXPECT_NE(dialog_->mainStatus(), text("pacsSearching"));
    // Escape closes the dialog, and onClosed has already run by the next line.
    key(*dialog_, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dialog_->isVisible());
    QElapsedTimer t;
    t.start();
    pacsdlg::joinWorkers();
    // A join within 2 s shows the cancel reached the worker; otherwise it would keep waiting on a
    // peer that never replies.
    EXPECT_LT(t.elapsed(), 2000) << "the worker did not end soon after the cancel";
    spin(50); // the worker's last posts reach no dialog
}

// A display name plus a factory that starts that server. PrintTo makes gtest print the name
// instead of the struct's bytes.
struct ServerKind {
    const char* name;
    std::unique_ptr<PacsServer> (*start)();
};

void PrintTo(const ServerKind& kind, std::ostream* os) { *os << kind.name; }

class DialogAgainstPacs : public DialogFixture, public ::testing::WithParamInterface<ServerKind> {};

TEST_P(DialogAgainstPacs, ChecksSearchesAndDownloadsThroughTheWindow) {
    const auto server = GetParam().start();
    ASSERT_TRUE(server) << GetParam().name << " did not start";
    ASSERT_TRUE(loadFiles(*server, sampleFiles()));
    // DIMSE servers have no URL and need host, port and AE title. DICOMweb servers put their URL
    // into the host field.
    if (server->url.empty()) {
        set(PacsDialog::kHost, "127.0.0.1");
        set(PacsDialog::kPort, std::to_string(server->port));
        set(PacsDialog::kAet, server->ae);
    } else {
        // Credentials live in pacs.ini; the dialog reads them when it opens.
        iniWrite(home_.path() / "pacs.ini", "pacs", "user", server->user);
        iniWrite(home_.path() / "pacs.ini", "pacs", "password", server->password);
        // Rebuilt exactly as in SetUp so the new instance reads the credentials just written. The
        // QPointer then tracks the new dialog.
        delete dialog_.data();
        dialog_ = new PacsDialog(
            parent_.get(), PacsColours{}, [this](const std::vector<fs::path>& f) { opened_ = f; },
            home_.path() / "pacs.ini");
        dialog_->show();
        set(PacsDialog::kHost, server->url);
    }

    click(*dialog_, PacsDialog::checkRect().center());
    // Asserting here stops the test on a timeout rather than reading a half-finished state.
    ASSERT_TRUE(waitIdle(*dialog_));
    EXPECT_EQ(dialog_->echoStatus(), text("pacsEchoOk"));
    EXPECT_EQ(dialog_->echoKind(), PacsDialog::kReachable);

    set(PacsDialog::kDateFrom, "2004-01-01");
    set(PacsDialog::kDateTo, "2004.12.31");
    click(*dialog_, PacsDialog::searchRect().center());
    ASSERT_TRUE(waitIdle(*dialog_));
    EXPECT_EQ(dialog_->mainKind(), PacsDialog::kSuccess) << dialog_->mainStatus().toStdString();
    ASSERT_EQ(dialog_->rows().size(), 2u);
    // The found message carries the row count in place of its "%u".
    EXPECT_EQ(dialog_->mainStatus(), QString(text("pacsFound")).replace("%u", "2"));

    // The CT row is located by UID rather than by position, so the test does not depend on the
    // server's row order.
    int ct = -1;
    for (size_t i = 0; i < dialog_->rows().size(); ++i)
        if (dialog_->rows()[i].studyUid.starts_with(kCtStudy)) ct = int(i);
    ASSERT_GE(ct, 0);
    EXPECT_EQ(dialog_->rows()[size_t(ct)].patientName, "CompressedSamples^CT1");
    // A double click selects the row and starts the download, which waitIdle then waits out.
    testing_support::mouse(*dialog_, QEvent::MouseButtonDblClick, dialog_->rowRect(ct).center());
    EXPECT_EQ(dialog_->selectedRow(), ct);
    ASSERT_TRUE(waitIdle(*dialog_));
    EXPECT_EQ(dialog_->mainStatus(), QString(text("pacsLoaded")).replace("%u", "1"));
    ASSERT_EQ(opened_.size(), 1u);
    // The opened file must lie under received_, the directory VELDOR_PACS_DIR names.
    EXPECT_TRUE(opened_[0].string().starts_with(received_.path().string()));
    EXPECT_TRUE(fs::is_regular_file(opened_[0]));

    // The fields went into pacs.ini, readable by its owner only.
    const fs::path ini = home_.path() / "pacs.ini";
    // The host is read back with a 127-character limit and must equal the field as the test left
    // it.
    EXPECT_EQ(iniRead(ini, "pacs", "host", "", 127), dialog_->field(PacsDialog::kHost).text().toStdString());
    EXPECT_EQ(iniRead(ini, "pacs", "calling", "", 127), "VELDOR");
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each parameter's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Servers, DialogAgainstPacs,
                         ::testing::Values(ServerKind{"Orthanc", startOrthanc},
                                           ServerKind{"dcmqrscp", startDcmqrscp},
                                           ServerKind{"OrthancDicomWeb", startOrthancDicomWeb}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PacsSelfTest, TheVariableNamesADimseOrAWebServer) {
    const auto dimse = parsePacsSelfTest("127.0.0.1:4242:ORTHANC");
    ASSERT_TRUE(dimse);
    EXPECT_EQ(dimse->host, "127.0.0.1");
    EXPECT_EQ(dimse->port, "4242");
    EXPECT_EQ(dimse->aet, "ORTHANC");
    const auto web = parsePacsSelfTest("http://127.0.0.1:8042/dicom-web");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->host, "http://127.0.0.1:8042/dicom-web");
    // Each rejected input breaks the host:port:AET form: empty, one or two parts, a non-numeric
    // port, an empty host or an empty AE title.
    for (const char* bad : {"", "host", "host:port:AET", ":104:AET", "host:104:", "host:104"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parsePacsSelfTest(bad));
    }
}

// The self-test builds and drives its own dialog with a separate settings file. The user's
// pacs.ini must therefore stay absent, and the count it returns must equal the files handed to the
// callback.
TEST_F(DialogFixture, SelfTestDrivesTheWindowThroughEveryStep) {
    const auto server = startOrthanc();
    ASSERT_TRUE(server);
    ASSERT_TRUE(loadFiles(*server, sampleFiles()));
    std::vector<std::string> steps, failed;
    const auto target = parsePacsSelfTest("127.0.0.1:" + std::to_string(server->port) + ":ORTHANC");
    ASSERT_TRUE(target);
    size_t handed = 0;
    const int opened = runPacsSelfTest(
        parent_.get(), PacsColours{}, *target, home_.path() / "selftest-pacs.ini",
        [&](const std::vector<fs::path>& files) { handed += files.size(); },
        [&](const std::string& name, bool ok, const std::string& detail) {
            steps.push_back(name);
            if (!ok) failed.push_back(name + ": " + detail);
        });
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when failed is non-empty.
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_EQ(steps, (std::vector<std::string>{"pacs: check", "pacs: search", "pacs: first study picked",
                                               "pacs: download", "pacs: files opened"}));
    EXPECT_GE(opened, 1);
    EXPECT_EQ(size_t(opened), handed);
    EXPECT_FALSE(fs::exists(home_.path() / "pacs.ini")) << "the self-test wrote the user's settings";
}
