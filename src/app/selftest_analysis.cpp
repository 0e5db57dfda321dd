/*
 * Tests the derived-analysis commands on the series in the active pane: subtraction, the fusion
 * picker and the time-intensity curve window. AnalysisSelfTest first records the source series and
 * then runs each command through the dispatcher. A polling timer finds the window the command
 * opens, drives it and closes it. Fusion runs only when the subtraction series was added, because
 * that series is its overlay. At the end the active pane is put back on the source.
 */
#include "app/selftest_analysis.h"

#include "analysis/derived_images.h"
#include "analysis/ui/fusion_picker.h"
#include "analysis/ui/tic_window.h"
#include "app/commands.h"
#include "app/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <string>

namespace vel {

namespace {

// Sends a press alone, with no matching release.
void click(QWidget& w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

class AnalysisSelfTest {
  public:
    AnalysisSelfTest(MainWindow& w, const SelfTestCheck& check) : w_(w), v_(w.viewer()), check_(check) {}

    void run() {
        source_ = active();
        // Without a source series there is nothing to derive, so one failing step is recorded and
        // the rest is skipped.
        if (source_ < 0) return check_("analysis: a series in the active pane", false, "none");
        const int32_t dsa = subtraction();
        if (dsa >= 0) fusion(dsa);
        curve();
        show(source_);
    }

  private:
    int32_t active() const { return paneSeriesIndex(v_.view, v_.series, v_.view.activePane); }

    void show(int32_t series) {
        putSeriesInPane(v_.view, v_.series, v_.view.activePane, series);
        w_.refreshShell();
    }

    // Runs a command that opens the analysis window W, handing the window to `drive` once shown;
    // a message box instead is closed and its text returned in `message`.
    template <class W> bool runWith(int id, const std::function<void(W&)>& drive, std::string& message) {
        // seen keeps drive from running more than once while the timer goes on firing.
        bool seen = false;
        // A timer can fire only while runCommand processes events; being local, it stops when
        // runWith returns.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<W*>(top); w && w->isVisible() && !seen) {
                    seen = true;
                    drive(*w);
                    w->close();
                }
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text().toStdString();
                box->close();
            }
        });
        poll.start();
        runCommand(w_.dispatcher(), id);
        return seen;
    }

    // The subtraction series: appended, shown, image i = image i − image 0 at the centre.
    int32_t subtraction() {
        const size_t before = v_.series.size();
        runCommand(w_.dispatcher(), ctx::kDsa);
        const bool added = v_.series.size() == before + 1 && active() == int32_t(before);
        check_("DSA: series appended and shown", added, std::to_string(v_.series.size() - before) + " added");
        if (!added) return -1;
        const Series& src = v_.series[size_t(source_)];
        const Series& dsa = v_.series.back();
        // At least two images are required. For a 512 × 512 image the centre index is 256 × 512 +
        // 256 = 131328; subtraction image i must hold source i minus source 0 there, so image 0
        // must hold 0.
        bool same = dsa.images.size() == src.images.size() && dsa.images.size() >= 2;
        for (size_t i = 0; same && i < dsa.images.size(); ++i) {
            const DicomImage& im = dsa.images[i];
            const size_t j = size_t(im.rows / 2) * im.columns + im.columns / 2;
            same = storedValue(im, j) == int32_t(pixelValue(src.images[i], j) - pixelValue(src.images[0], j));
        }
        check_("DSA: each image minus the first", same, "a centre pixel differs");
        check_("DSA: drawn", paneShowsImage(w_, 0), "the active pane stays black");
        // The new series' index, which fusion uses as its overlay.
        return int32_t(before);
    }

    // The picker over the source series, the subtraction series chosen at 30 %, Apply.
    void fusion(int32_t overlay) {
        // The active pane still shows the subtraction series, so the picker is opened from the
        // source instead.
        show(source_);
        const size_t before = v_.series.size();
        bool listed = false;
        std::string message;
        const bool opened = runWith<FusionPicker>(
            ctx::kFusion,
            [&](FusionPicker& p) {
                listed = p.listBox().contains(p.rowOf(overlay));
                if (!listed) return;
                click(p, p.rowOf(overlay).center());
                click(p, p.opacityButton(2).center());
                click(p, p.applyButton().center());
            },
            message);
        check_("fusion: picker opens", opened, message.empty() ? "no picker" : message);
        check_("fusion: overlay listed", listed, "its row is outside the list");
        // Passes only with exactly one new series, shown in the active pane, whose first image is
        // colour.
        const bool added = v_.series.size() == before + 1 && active() == int32_t(before) &&
                           !v_.series.back().images.empty() && v_.series.back().images[0].isColor;
        check_("fusion: hot-iron series appended and shown", added,
               message.empty() ? "nothing added" : message);
        if (added) check_("fusion: drawn", paneShowsImage(w_, 0), "the active pane stays black");
    }

    // The curve window on the source series: one value per image.
    void curve() {
        show(source_);
        QString table;
        std::string message;
        const bool opened = runWith<TicWindow>(
            ctx::kTic, [&](TicWindow& t) { table = t.tableText(); }, message);
        check_("TIC: window opens", opened, message.empty() ? "no window" : message);
        // The first line is not counted as a value: 10 images should give 11 non-empty lines and
        // rows 10. A window that never opened leaves the table empty, which gives rows −1.
        const qsizetype rows = table.split('\n', Qt::SkipEmptyParts).size() - 1;
        check_("TIC: one value per image", rows == qsizetype(v_.series[size_t(source_)].images.size()),
               std::to_string(rows) + " values");
    }

    MainWindow& w_;
    Viewer& v_;
    const SelfTestCheck& check_;
    int32_t source_ = -1;
};

} // namespace

void runAnalysisSelfTest(MainWindow& window, const SelfTestCheck& check) {
    AnalysisSelfTest(window, check).run();
}

} // namespace vel
