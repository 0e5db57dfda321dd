/*
 * Runs the PACS dialog: seven fields laid out from kFields, settings kept in an INI section, and
 * three operations (echo, search, download). Each operation builds a Target from the fields and
 * runs on a worker thread through a fresh PacsChannel. The worker reports through takeStatus,
 * takeResults, takeFiles, takeProgress and takeDone, and busy_ blocks new operations from start
 * until takeDone. Closing detaches the channel and lets the window go while the worker ends on its
 * own; open runs the dialog in a nested event loop until onClosed.
 */
#include "net/ui/pacs_dialog.h"

#include "load/app_data.h"
#include "load/ini_file.h"
#include "net/dicomweb.h"
#include "net/pacs_dates.h"
#include "net/ui/dialog_header.h"
#include "net/ui/pacs_worker.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <algorithm>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "pacs";
constexpr size_t kSettingChars = 127; // read through a 128-character buffer
constexpr int kFieldHeight = 26, kLabelGap = 8;
constexpr int kTableLeft = 24, kTableRight = 616, kBodyTop = 214, kBodyBottom = 496, kRowHeight = 26;
constexpr int kDefaultPort = 104;

// Field sizes of a request, as buffers of these sizes would hold them.
constexpr int kHostBytes = 96, kAeBytes = 17, kNameBytes = 128, kModalityBytes = 32;

struct FieldLayout {
    const char* label;
    // A negative gapBefore starts a new row at x = 24; otherwise the field follows the previous
    // box after that many pixels.
    int y, width, gapBefore; // gapBefore < 0: the row's first field
};

// The entries are in field-index order (kHost, kPort, ...) as used with fields_. Host and port
// share row y=50, patient and modality y=116, and the two dates y=150.
constexpr FieldLayout kFields[PacsDialog::kFieldCount] = {
    {"pacsHost", 50, 260, -1},     {"pacsPort", 50, 60, 16},      {"pacsAet", 84, 170, -1},
    {"pacsPatient", 116, 150, -1}, {"pacsModality", 116, 70, 16}, {"pacsDateFrom", 150, 90, -1},
    {"pacsDateTo", 150, 90, 12},
};

QString text(const char* key) { return pacsText(key); }

// Converts to UTF-8 and keeps at most bytes-1 bytes, as a buffer of that size with its terminator
// would hold. For example, bytes 17 and a 20-byte ASCII name give its first 16 bytes.
std::string utf8Cut(const QString& s, size_t bytes) {
    std::string out = s.toStdString();
    if (out.size() < bytes) return out;
    out.resize(bytes - 1);
    while (!out.empty() && (uint8_t(out.back()) & 0xC0) == 0x80) out.pop_back(); // never half a character
    if (!out.empty() && uint8_t(out.back()) >= 0xC0) out.pop_back();
    return out;
}

} // namespace

// Target adds nothing to PacsRequest; it only gives the request a name inside PacsDialog.
struct PacsDialog::Target : PacsRequest {};

PacsDialog::PacsDialog(QWidget* parent, const PacsColours& colours, PacsFilesHandler onFiles,
                       fs::path settingsPath)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), colours_(colours), onFiles_(std::move(onFiles)),
      settingsPath_(std::move(settingsPath)) {
    setObjectName(QStringLiteral("veldor_pacsdlg"));
    setWindowTitle(QStringLiteral("PACS"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
    // The hint is shown by key, so a language change can look it up again.
    showMainKey("pacsHint");
    for (QLineEdit*& f : fields_) {
        f = new QLineEdit(this);
        f->setFont(interfaceFont(13));
        f->setFrame(false);
        f->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:none;}")
                             .arg(colours_.face.name(), colours_.text.name()));
        f->installEventFilter(this);
    }
    fields_[kPort]->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), fields_[kPort]));
    layoutFields();
    loadSettings();
    if (parent) move(parent->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

PacsDialog::~PacsDialog() {
    if (channel_) channel_->detach();
}

void PacsDialog::layoutFields() {
    const QFontMetrics metrics(interfaceFont(13));
    int x = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldLayout& s = kFields[i];
        // Example for the host row: x starts at 24, the host box begins after the label width plus
        // 8 and is 260 wide, and the port label starts 16 px after that box ends.
        x = s.gapBefore < 0 ? 24 : x + s.gapBefore;
        labelX_[i] = x;
        const int boxX = x + metrics.horizontalAdvance(text(s.label)) + kLabelGap;
        boxes_[i] = QRect(boxX, s.y, s.width, kFieldHeight);
        fields_[i]->setGeometry(boxX + 2, s.y + 3, s.width - 4, 20);
        x = boxX + s.width;
    }
}

void PacsDialog::showMainKey(const char* key) {
    mainKey_ = key;
    mainText_ = text(key);
    mainKind_ = kNeutral;
}

void PacsDialog::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    // A worker status has no key (mainKey_ is null) and keeps its text; only a keyed message is
    // looked up again.
    if (mainKey_) mainText_ = text(mainKey_);
    // Labels change width in another language, so every box moves.
    layoutFields();
    update();
}

void PacsDialog::loadSettings() {
    const auto read = [&](const char* key, const char* fallback) {
        return iniRead(settingsPath_, kSection, key, fallback, kSettingChars);
    };
    fields_[kHost]->setText(QString::fromStdString(read("host", "127.0.0.1")));
    fields_[kPort]->setText(QString::fromStdString(read("port", "104")));
    fields_[kAet]->setText(QString::fromStdString(read("called", "ANY-SCP")));
    // calling, user and password have no field; they come only from the file.
    calling_ = read("calling", "VELDOR");
    user_ = read("user", "");
    password_ = read("password", "");
    // A file that holds a password is the owner's alone.
    std::error_code ec;
    // Permissions are narrowed only when a password was read, and ec absorbs any failure.
    if (!password_.empty())
        fs::permissions(settingsPath_, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
}

// The file may hold DICOMweb credentials: it is replaced owner-only, from before its first byte.
void PacsDialog::saveSettings() {
    // Only these four keys are written; user and password are read but not written here.
    iniWriteKeys(settingsPath_, kSection,
                 {{"host", fields_[kHost]->text().toStdString()},
                  {"port", fields_[kPort]->text().toStdString()},
                  {"called", fields_[kAet]->text().toStdString()},
                  {"calling", calling_}},
                 true);
}

PacsDialog::Target PacsDialog::target() const {
    Target t;
    const QString host = fields_[kHost]->text().trimmed();
    const bool web = pacs::isDicomWebAddress(host.toStdString());
    // A web address may be longer than a host name; the settings file keeps 127 characters of either.
    t.target.host = utf8Cut(host, web ? kSettingChars + 1 : kHostBytes);
    bool ok = false;
    const int port = fields_[kPort]->text().toInt(&ok);
    // An empty, non-numeric, zero or over-65535 port falls back to 104; for example, "70000" gives
    // 104.
    t.target.port = uint16_t(ok && port > 0 && port <= 65535 ? port : kDefaultPort);
    t.target.calledAe = utf8Cut(fields_[kAet]->text(), kAeBytes);
    t.target.callingAe = calling_.substr(0, kAeBytes - 1);
    t.target.user = user_;
    t.target.password = password_;
    return t;
}

void PacsDialog::start(std::function<void(PacsChannel&)> work) {
    if (busy_) return;
    busy_ = true;
    // Only the Close hover survives, because the other three buttons are inert while busy, as
    // updateHover also treats them.
    hoverButton_ = hoverButton_ == 3 ? 3 : -1;
    // Settings are saved at each start, so the field values are kept even when the operation
    // fails.
    saveSettings();
    channel_ = std::make_shared<PacsChannel>();
    channel_->attach(this);
    startPacsWorker(channel_, std::move(work));
    update();
}

void PacsDialog::check() {
    if (busy_) return;
    echoText_ = QString::fromUtf8("\u2026");
    echoKind_ = kNeutral;
    const Target t = target();
    // The Target is captured by value, so the worker never reads the fields.
    start([t](PacsChannel& c) { runEcho(c, t); });
}

void PacsDialog::search() {
    if (busy_) return;
    const auto range =
        pacs::dateRange(fields_[kDateFrom]->text().toStdString(), fields_[kDateTo]->text().toStdString());
    // A bad date range stops the search before any worker starts, and busy_ stays false.
    if (!range) {
        takeStatus(kError, text("pacsBadDate"));
        return;
    }
    Target t = target();
    t.patientName = utf8Cut(fields_[kPatient]->text(), kNameBytes);
    t.modality = utf8Cut(fields_[kModality]->text(), kModalityBytes);
    t.dateRange = *range;
    showMainKey("pacsSearching");
    start([t](PacsChannel& c) { runSearch(c, t); });
}

void PacsDialog::download() {
    if (busy_) return;
    // Either nothing is selected, or the selection was cleared by new results; the user is asked
    // to pick a row.
    if (selected_ < 0 || selected_ >= int(rows_.size())) {
        showMainKey("pacsPick");
        update();
        return;
    }
    Target t = target();
    t.studyUid = rows_[size_t(selected_)].studyUid;
    showMainKey("pacsFetching");
    start([t](PacsChannel& c) { runDownload(c, t); });
}

void PacsDialog::requestClose() {
    if (closing_) return;
    closing_ = true;
    // A running operation is cancelled and its thread ends on its own; the window goes now. Files
    // already written stay on disk.
    if (channel_) channel_->detach();
    close();
}

void PacsDialog::closeEvent(QCloseEvent* e) {
    if (channel_) channel_->detach();
    closing_ = true;
    QWidget::closeEvent(e);
    callOnClosed(onClosed);
}

void PacsDialog::takeStatus(int kind, const QString& t) {
    // Echo results go to the echo slot. Every other kind replaces the main line and drops its key,
    // so a language change leaves that text alone.
    if (kind == kReachable || kind == kFailed) {
        echoText_ = t;
        echoKind_ = kind;
    } else {
        mainText_ = t;
        mainKind_ = kind;
        mainKey_ = nullptr;
    }
    update();
}

void PacsDialog::takeResults(std::vector<PacsRow> rows) {
    rows_ = std::move(rows);
    // New rows invalidate the selection, the hover and the scroll position.
    selected_ = hovered_ = -1;
    scroll_ = 0;
    update();
}

void PacsDialog::takeFiles(int code, std::vector<fs::path> files, int failed) {
    if (code != pacs::kOk) {
        takeStatus(kError, pacsText("pacsGetErr", code));
        return;
    }
    QString status = pacsText("pacsLoaded", (long long)files.size());
    // Example: with 5 files and 2 not written, the loaded text gets " · " and the not-written text
    // appended, and the status is shown as an error.
    if (failed > 0) status += QStringLiteral(" · ") + pacsText("pacsNotWritten", failed);
    takeStatus(failed > 0 ? kError : kSuccess, status);
    // onFiles_ gets the files whenever at least one was written, even after a partial failure.
    if (!files.empty() && onFiles_) onFiles_(files);
}

void PacsDialog::takeProgress(int done, int total) {
    takeStatus(kNeutral, pacsText("pacsProgress", done, total));
}

void PacsDialog::takeDone() {
    // This is the only place busy_ returns to false, so a new operation can start.
    busy_ = false;
    update();
}

QRect PacsDialog::rowRect(int row) const {
    return QRect(kTableLeft, kBodyTop + row * kRowHeight - scroll_, kTableRight - kTableLeft, kRowHeight);
}

int PacsDialog::rowAt(QPoint pos) const {
    if (pos.x() < kTableLeft || pos.x() >= kTableRight || pos.y() < kBodyTop || pos.y() >= kBodyBottom)
        return -1;
    // Example: with scroll_ 30 and y 250, (30 + 250 - 214) / 26 = 2, the third row; rows past the
    // end give -1.
    const int row = (scroll_ + pos.y() - kBodyTop) / kRowHeight;
    return row < int(rows_.size()) ? row : -1;
}

void PacsDialog::updateHover(QPoint pos) {
    int button = -1;
    if (closeRect().contains(pos))
        button = 3;
    else if (!busy_ && checkRect().contains(pos))
        button = 0;
    else if (!busy_ && searchRect().contains(pos))
        button = 1;
    else if (!busy_ && downloadRect().contains(pos))
        button = 2;
    const int row = rowAt(pos);
    const bool overHand = button >= 0 || row >= 0;
    setCursor(overHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The dialog repaints only when the button or the row under the pointer changed.
    if (button == hoverButton_ && row == hovered_) return;
    hoverButton_ = button;
    hovered_ = row;
    update();
}

void PacsDialog::mouseMoveEvent(QMouseEvent* e) { updateHover(e->position().toPoint()); }

void PacsDialog::leaveEvent(QEvent*) {
    hoverButton_ = hovered_ = -1;
    update();
}

void PacsDialog::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (closeRect().contains(pos)) {
        requestClose();
        return;
    }
    if (!busy_ && checkRect().contains(pos)) return check();
    if (!busy_ && searchRect().contains(pos)) return search();
    if (!busy_ && downloadRect().contains(pos)) return download();
    const int row = rowAt(pos);
    if (row >= 0) {
        selected_ = row;
        update();
    }
}

void PacsDialog::mouseDoubleClickEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint());
    // A double click on a row selects it and starts its download at once.
    if (e->button() != Qt::LeftButton || row < 0) return;
    selected_ = row;
    download();
    update();
}

void PacsDialog::wheelEvent(QWheelEvent* e) {
    const int y = int(e->position().y());
    if (y < kBodyTop || y >= kBodyBottom) return;
    // The largest scroll keeps the last row at the bottom. For example, 20 rows make 520 px
    // against a 282 px body, so most is 238; fewer rows than fit give 0.
    const int most = std::max(0, int(rows_.size()) * kRowHeight - (kBodyBottom - kBodyTop));
    // Wheel up (a positive delta) scrolls toward the first row, and a notch of 120 moves 120 px.
    scroll_ = std::clamp(scroll_ - e->angleDelta().y(), 0, most);
    update();
}

// The dialog and its fields' event filter share this, so Esc and Enter also work inside an edit.
bool PacsDialog::handleKey(int key) {
    if (key == Qt::Key_Escape) {
        requestClose();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        search();
        return true;
    }
    return false;
}

void PacsDialog::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e->key())) QWidget::keyPressEvent(e);
}

bool PacsDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)->key())) return true;
    return QWidget::eventFilter(watched, e);
}

namespace pacsdlg {

fs::path settingsPath() {
    const fs::path dir = ensureAppDataDir();
    // With no app data directory, the file is pacs.ini relative to the working directory.
    return dir.empty() ? fs::path("pacs.ini") : dir / "pacs.ini";
}

void open(QWidget* parent, const PacsColours& colours, const PacsFilesHandler& onFiles) {
    if (!parent) return;
    QPointer<PacsDialog> dialog = new PacsDialog(parent, colours, onFiles, settingsPath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    dialog->onClosed = [&loop] { loop.quit(); };
    dialog->show();
    dialog->activateWindow();
    dialog->field(PacsDialog::kHost).setFocus();
    // Returns once onClosed quits the loop; the dialog deletes itself on close.
    loop.exec();
    if (parent) parent->activateWindow();
}

// Waits for PACS worker threads that are still ending after their dialogs closed.
void joinWorkers() { joinPacsWorkers(); }

} // namespace pacsdlg

} // namespace vel
