#pragma once
// The "PACS" dialog ("veldor_pacsdlg", 640x560): server fields, Check (C-ECHO), Search (C-FIND),
// the results table and Download (C-GET) with progress; an http(s) Host speaks DICOMweb instead.
// Network work runs on one worker thread at a time; closing the window cancels it and the window
// goes at once. Colours come from the caller; texts from the text table; settings from pacs.ini.

#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

struct PacsColours : ThemeColours {
    QColor error{0xE0, 0x5A, 0x52}; // 0xC0392B with a light theme
    QColor disabledText{0x6a, 0x6e, 0x76};
};

// One row of the results table.
struct PacsRow {
    QString patientName, patientId, studyDate, modalities, description;
    std::string studyUid;
};

using PacsFilesHandler = std::function<void(const std::vector<std::filesystem::path>&)>;

struct PacsChannel;

class PacsDialog final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 640, kHeight = 560;
    enum Field { kHost, kPort, kAet, kPatient, kModality, kDateFrom, kDateTo, kFieldCount };
    // Status kinds: main 0 neutral, 1 error, 2 success; echo 3 reachable, 4 failed.
    enum Kind { kNeutral = 0, kError = 1, kSuccess = 2, kReachable = 3, kFailed = 4 };

    PacsDialog(QWidget* parent, const PacsColours& colours, PacsFilesHandler onFiles,
               std::filesystem::path settingsPath);
    ~PacsDialog() override;

    // The actions of the buttons (and of Enter, double click and the close mark).
    void check();
    void search();
    void download();
    void requestClose();

    QLineEdit& field(Field f) { return *fields_[f]; }
    static QRect checkRect() { return {500, 84, 120, 26}; }
    static QRect searchRect() { return {500, 116, 120, 26}; }
    static QRect downloadRect() { return {24, 516, 112, 32}; }
    QRect closeRect() const { return {width() - 36, 2, 36, 36}; }
    // The rectangle of a table row as drawn now (scrolled), clipped by nothing.
    QRect rowRect(int row) const;

    const std::vector<PacsRow>& rows() const { return rows_; }
    int selectedRow() const { return selected_; }
    int scrollOffset() const { return scroll_; }
    bool busy() const { return busy_; }
    const QString& mainStatus() const { return mainText_; }
    int mainKind() const { return mainKind_; }
    const QString& echoStatus() const { return echoText_; }
    int echoKind() const { return echoKind_; }
    // Called once when the window is gone.
    std::function<void()> onClosed;

    // What the worker reports, on the user-interface thread.
    void takeStatus(int kind, const QString& text);
    void takeResults(std::vector<PacsRow> rows);
    void takeFiles(int code, std::vector<std::filesystem::path> files, int failed);
    void takeProgress(int done, int total);
    void takeDone();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Another language: the labels take other widths and a plain table text is looked up again.
    void changeEvent(QEvent* e) override;

  private:
    struct Target;
    void layoutFields();
    void showMainKey(const char* key);
    void loadSettings();
    void saveSettings();
    Target target() const;
    void start(std::function<void(PacsChannel&)> work);
    int rowAt(QPoint pos) const;
    bool handleKey(int key);
    void updateHover(QPoint pos);

    PacsColours colours_;
    PacsFilesHandler onFiles_;
    std::filesystem::path settingsPath_;
    std::string calling_, user_, password_;
    QLineEdit* fields_[kFieldCount] = {};
    QRect boxes_[kFieldCount];
    int labelX_[kFieldCount] = {};

    std::vector<PacsRow> rows_;
    int selected_ = -1, hovered_ = -1, scroll_ = 0;
    bool busy_ = false, closing_ = false;
    QString mainText_, echoText_;
    int mainKind_ = kNeutral, echoKind_ = kNeutral;
    const char* mainKey_ = nullptr; // the key of mainText_ while it is a plain table text
    int hoverButton_ = -1;          // 0 check, 1 search, 2 download, 3 close
    std::shared_ptr<PacsChannel> channel_;
};

namespace pacsdlg {

// pacs.ini in the application-data folder (created here), else in the current folder.
std::filesystem::path settingsPath();

// Shows the dialog over parent and returns when it is closed; nothing when parent is null.
void open(QWidget* parent, const PacsColours& colours, const PacsFilesHandler& onFiles);

// Waits for worker threads that are still ending (at exit, and in tests).
void joinWorkers();

} // namespace pacsdlg

} // namespace vel
