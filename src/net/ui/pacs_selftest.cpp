/*
 * Drives a real PacsDialog through its own buttons, as a user would. Mouse presses are sent at the
 * button centres. Between steps the event loop is pumped until busy() clears, so worker results
 * arrive through the dialog's normal queued posts. The four steps are Check, Search, picking the
 * first row and Download, and each one is reported to `check` with the dialog's status text as its
 * detail. A failed Search ends the run early with 0.
 */
#include "net/ui/pacs_selftest.h"

#include "net/dicomweb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

namespace vel {

namespace {

// The longest a step may take before the self-test calls it failed (a download included).
constexpr int kStepMs = 120000;

// The event goes through sendEvent, so the dialog's mouse handler has run by the time this
// returns; the global position is mapped from the widget's own coordinates.
void clickAt(QWidget& w, QPoint pos, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Events are processed in 20 ms slices so that queued worker posts, takeDone among them, get
// delivered. Returns false if the dialog is still busy after kStepMs (120 s).
bool waitIdle(const PacsDialog& d) {
    QElapsedTimer t;
    t.start();
    while (d.busy() && t.elapsed() < kStepMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !d.busy();
}

} // namespace

// An http(s) address is kept whole, with empty port and AET. Otherwise the value needs two colons
// and a non-empty host, and the port must be digits only. The AET is everything after the second
// colon, so it may itself hold colons. For example, "srv:104:STORE" gives srv, 104, STORE;
// "srv:1x:A" fails on the port and ":104:A" fails on the empty host.
std::optional<PacsSelfTestServer> parsePacsSelfTest(std::string_view value) {
    if (pacs::isDicomWebAddress(value)) return PacsSelfTestServer{std::string(value), {}, {}};
    const size_t first = value.find(':');
    const size_t second = first == std::string_view::npos ? first : value.find(':', first + 1);
    if (second == std::string_view::npos || first == 0) return std::nullopt;
    PacsSelfTestServer s{std::string(value.substr(0, first)),
                         std::string(value.substr(first + 1, second - first - 1)),
                         std::string(value.substr(second + 1))};
    const bool digits = !s.port.empty() && s.port.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || s.aet.empty()) return std::nullopt;
    return s;
}

int runPacsSelfTest(QWidget* parent, const PacsColours& colours, const PacsSelfTestServer& server,
                    const std::filesystem::path& settingsPath, const PacsFilesHandler& onFiles,
                    const PacsSelfTestCheck& check) {
    // Counts every file the dialog hands over, then forwards the files to the caller's handler if
    // there is one.
    int opened = 0;
    PacsDialog dialog(
        parent, colours,
        [&](const std::vector<std::filesystem::path>& files) {
            opened += int(files.size());
            if (onFiles) onFiles(files);
        },
        settingsPath);
    dialog.show();
    dialog.field(PacsDialog::kHost).setText(QString::fromStdString(server.host));
    // An empty port or AET leaves that field as it was loaded from settingsPath.
    if (!server.port.empty()) dialog.field(PacsDialog::kPort).setText(QString::fromStdString(server.port));
    if (!server.aet.empty()) dialog.field(PacsDialog::kAet).setText(QString::fromStdString(server.aet));

    clickAt(dialog, PacsDialog::checkRect().center());
    // Finishing is not enough: the echo status must be of the reachable kind.
    const bool checked = waitIdle(dialog) && dialog.echoKind() == PacsDialog::kReachable;
    check("pacs: check", checked, dialog.echoStatus().toStdString());

    clickAt(dialog, PacsDialog::searchRect().center());
    const bool found =
        waitIdle(dialog) && dialog.mainKind() == PacsDialog::kSuccess && !dialog.rows().empty();
    check("pacs: search", found, dialog.mainStatus().toStdString());
    // Picking and downloading both need a result row, so the run stops here.
    if (!found) return 0;

    // rowRect gives row 0 where it is drawn now, scrolling included.
    clickAt(dialog, dialog.rowRect(0).center());
    check("pacs: first study picked", dialog.selectedRow() == 0, dialog.rows()[0].studyUid);

    clickAt(dialog, PacsDialog::downloadRect().center());
    const bool downloaded = waitIdle(dialog) && dialog.mainKind() == PacsDialog::kSuccess && opened > 0;
    check("pacs: download", downloaded, dialog.mainStatus().toStdString());
    check("pacs: files opened", opened > 0, std::to_string(opened));
    // The dialog lives on this stack frame, so it is destroyed as soon as the function returns.
    dialog.close();
    return opened;
}

} // namespace vel
