/*
 * Draws a time-intensity curve and copies or saves its values as a table. The constructor records
 * the minimum and the value range once. pointOf maps each index into the plot box with them, and
 * paintChart joins those points and labels a five-line grid. The copy button puts the
 * tab-separated table on the clipboard. The CSV button asks choosePath_ for a path and writes the
 * comma-separated table, leaving any failure text in message_ for paintBody to show.
 */
#include "analysis/ui/tic_window.h"

#include "analysis/tic.h"
#include "dicom/atomic_file.h"
#include "load/text_table.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPainter>

#include <algorithm>

namespace vel {

namespace {

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

} // namespace

TicWindow::TicWindow(QWidget* owner, std::vector<float> values, std::vector<double> times)
    : FxWindow(owner, QSize(680, 400), QStringLiteral("TIC"), "ticTitle"), values_(std::move(values)),
      times_(std::move(times)) {
    // With no values, lo_ stays 0 and range_ stays 1.
    if (!values_.empty()) {
        const auto [lo, hi] = std::minmax_element(values_.begin(), values_.end());
        lo_ = *lo;
        // A flat curve gets range 1 so pointOf never divides by zero. For example, all values 50
        // give lo 50 and range 1, so every point sits on the bottom edge, clamped 2 pixels up.
        range_ = *hi - *lo == 0.0f ? 1.0f : *hi - *lo;
    }
    // This is the default chooser; setPathChooser replaces it.
    choosePath_ = [this] {
        return QFileDialog::getSaveFileName(this, text("ticCsv"), QStringLiteral("tic.csv"),
                                            QStringLiteral("CSV (*.csv)"));
    };
}

QPoint TicWindow::pointOf(size_t i) const {
    const QRect b = plotBox();
    const int left = b.left(), right = b.right() + 1, top = b.top(), bottom = b.bottom() + 1;
    const size_t n = values_.size();
    // Divides by n − 1, so the caller needs at least two values; paintBody only charts then. In
    // the 680 × 400 window the box spans x 52…629, so index 0 lands at 56 and index n − 1 at 56 +
    // 569 = 625, 4 pixels in from each side.
    const int x = left + 4 + int(double(i) / double(n - 1) * (right - left - 8));
    // The lowest value maps to the bottom and lo_ + range_ to the top. The clamp keeps points 2
    // pixels inside the box, for example y 72…343 for top 70 and bottom 345.
    const double y = bottom - (values_[i] - lo_) / range_ * (bottom - top);
    return {x, int(std::clamp(y, double(top + 2), double(bottom - 2)))};
}

QString TicWindow::tableText() const { return QString::fromStdString(ticTable(values_, times_, '\t')); }

bool TicWindow::saveCsv(const QString& path) const {
    return writeFileAtomically(path.toStdString(), ticTable(values_, times_, ','));
}

void TicWindow::saveByChoice() {
    const QString path = choosePath_();
    // An empty path means the chooser was cancelled: nothing is written and the earlier message
    // stays.
    if (path.isEmpty()) return;
    // A successful save clears an earlier failure text.
    message_ = saveCsv(path) ? QString() : text("ticCsvFail");
    update();
}

void TicWindow::pressAt(QPoint at) {
    if (copyButton().contains(at))
        QApplication::clipboard()->setText(tableText());
    else if (csvButton().contains(at))
        saveByChoice();
}

void TicWindow::paintButton(QPainter& p, const QRect& r, const QString& label) {
    p.setPen(colours_.border);
    p.setBrush(colours_.face);
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(colours_.text);
    p.drawText(r, Qt::AlignCenter, label);
}

void TicWindow::paintChart(QPainter& p, const QRect& b) {
    const int left = b.left(), right = b.right() + 1, top = b.top(), bottom = b.bottom() + 1;
    p.setFont(uiFont(11));
    // Grid lines at 0, 25, 50, 75 and 100 % of the height, labelled lo_ + l × range_ rounded to
    // whole numbers.
    for (double l : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const int y = bottom - int((bottom - top) * l);
        p.setPen(colours_.border);
        p.drawLine(left + 1, y, right - 1, y);
        p.setPen(colours_.dimText);
        p.drawText(QRect(QPoint(8, y - 8), QPoint(46, y + 8)), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(lo_ + l * range_, 'f', 0));
    }
    const float hi = *std::max_element(values_.begin(), values_.end());
    p.drawText(QPoint(right - 60, bottom + 12 + p.fontMetrics().ascent()), text("ticFrame"));
    p.drawText(QPoint(left + 8, top + 6 + p.fontMetrics().ascent()),
               QStringLiteral("%1 %2").arg(text("max")).arg(double(hi), 0, 'f', 1));
    p.drawText(QPoint(left + 8, bottom - 22 + p.fontMetrics().ascent()),
               QStringLiteral("%1 %2").arg(text("min")).arg(double(lo_), 0, 'f', 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colours_.accent, 2));
    for (size_t i = 1; i < values_.size(); ++i) p.drawLine(pointOf(i - 1), pointOf(i));
    // Markers go on every step-th point. For example, 45 values give step 2 and markers at 0, 2,
    // …, 44; fewer than 40 values give step 1.
    const size_t step = std::max<size_t>(1, values_.size() / 20);
    for (size_t i = 0; i < values_.size(); i += step) {
        const QPoint c = pointOf(i);
        p.fillRect(QRect(c.x() - 2, c.y() - 2, 5, 5), colours_.accent);
    }
}

void TicWindow::paintBody(QPainter& p) {
    const QRect box = plotBox();
    p.setPen(colours_.border);
    p.setBrush(colours_.face);
    p.drawRect(box);
    // Fewer than two points cannot be placed by pointOf, so a text is shown instead of the chart.
    if (values_.size() < 2) {
        p.setFont(uiFont(14));
        p.setPen(colours_.text);
        p.drawText(QPoint(72, 100 + p.fontMetrics().ascent()), text("ticNoData"));
    } else {
        paintChart(p, box);
    }
    p.setFont(uiFont(12));
    paintButton(p, copyButton(), text("ticCopy"));
    paintButton(p, csvButton(), text("ticCsv"));
    // The message is drawn to the right of the CSV button, in the rest of the button row.
    if (!message_.isEmpty()) {
        p.setPen(colours_.text);
        p.drawText(QRect(csvButton().right() + 12, csvButton().top(), width() - csvButton().right() - 28, 26),
                   Qt::AlignVCenter | Qt::AlignLeft, message_);
    }
}

} // namespace vel
