/*
 * A modal picker for the fusion overlay. It lists every series except the base and offers nine
 * opacity buttons. The list has no row for the base, so rowOf and seriesAt move between series
 * index and list row by shifting indices above the base down one and taking off the scroll offset.
 * pickFusionOverlay runs the window and returns a choice only after Apply, Enter or Return.
 */
#include "analysis/ui/fusion_picker.h"

#include "load/text_table.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace vel {

namespace {

constexpr int kListTop = 60; // first row, 6 px below the top of the list box
// Hit codes 0 to 8 are the opacity buttons, so these start at 10.
constexpr int kApply = 10, kCancel = 11, kClose = 12;

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

} // namespace

QString fusionRowText(int index, const std::string& name) {
    // Example: index 2 and name "CT" give "3 · CT"; names are cut to 127 characters.
    return QStringLiteral("%1 · %2").arg(index + 1).arg(
        QString::fromUtf8(name.data(), qsizetype(name.size())).left(127));
}

FusionPicker::FusionPicker(QWidget* owner, int baseIndex, const QStringList& names)
    : FxWindow(owner, QSize(470, 380), QStringLiteral("Fusion"), "fusTitle"), baseIndex_(baseIndex),
      names_(names) {
    // The first series that is not the base starts selected.
    for (int i = 0; i < names_.size() && selected_ < 0; ++i)
        if (i != baseIndex_) selected_ = i;
}

QRect FusionPicker::rowOf(int index) const {
    // Series after the base move up one row: with base 1, series 3 is row 2, drawn at kListTop +
    // (2 − scroll_) · kRowHeight.
    const int row = (index < baseIndex_ ? index : index - 1) - scroll_;
    return {listBox().left() + 1, kListTop + row * kRowHeight, listBox().width() - 2, kRowHeight};
}

int FusionPicker::seriesAt(QPoint at) const {
    if (!listBox().contains(at) || at.y() < kListTop) return -1;
    const int row = (at.y() - kListTop) / kRowHeight + scroll_;
    // Inverse of rowOf: rows at or past the base map one series further on. A row cut off by the
    // box's bottom counts as no hit.
    const int index = row < baseIndex_ ? row : row + 1;
    return index < names_.size() && rowOf(index).bottom() <= listBox().bottom() ? index : -1;
}

int FusionPicker::listedCount() const {
    // The base is subtracted only when it is a real index, so a base of −1 lists every series.
    return int(names_.size()) - (baseIndex_ >= 0 && baseIndex_ < names_.size() ? 1 : 0);
}

int FusionPicker::visibleRows() const { return (listBox().bottom() + 1 - kListTop) / kRowHeight; }

void FusionPicker::scrollTo(int rows) {
    // The upper limit keeps the last row at the bottom of the box; with fewer series than rows,
    // the scroll stays 0.
    const int limited = std::clamp(rows, 0, std::max(0, listedCount() - visibleRows()));
    if (limited == scroll_) return;
    scroll_ = limited;
    update();
}

// Selects series `index` and scrolls its row into the box.
void FusionPicker::select(int index) {
    // Out-of-range indices and the base are ignored, so the arrow keys stop at either end.
    if (index < 0 || index >= names_.size() || index == baseIndex_) return;
    selected_ = index;
    // Scrolls only as far as needed: up to put the row at the top, or down to make it the last
    // visible row.
    const int row = index < baseIndex_ ? index : index - 1;
    if (row < scroll_)
        scrollTo(row);
    else if (row >= scroll_ + visibleRows())
        scrollTo(row - visibleRows() + 1);
    update();
}

int FusionPicker::hitTest(QPoint at) const {
    if (applyButton().contains(at)) return kApply;
    if (cancelButton().contains(at)) return kCancel;
    if (closeButton().contains(at)) return kClose;
    for (int k = 0; k < 9; ++k)
        if (opacityButton(k).contains(at)) return k;
    return -1;
}

void FusionPicker::pressAt(QPoint at) {
    if (listBox().contains(at)) {
        const int index = seriesAt(at);
        if (index >= 0 && index != selected_) {
            selected_ = index;
            update();
        }
        return;
    }
    const int hit = hitTest(at);
    if (hit >= 0 && hit <= 8) {
        alphaIndex_ = hit;
        update();
    } else if (hit == kApply) {
        applied_ = true;
        // Cancel closes without setting applied_.
        close();
    } else if (hit == kCancel) {
        close();
    }
}

void FusionPicker::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int button = hitTest(at), row = seriesAt(at);
    if (button == hoverButton_ && row == hoverRow_) return;
    hoverButton_ = button;
    hoverRow_ = row;
    update();
}

void FusionPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applied_ = true;
        close();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        int next = selected_ + step;
        // Steps over the base so the selection lands on the next listed series.
        if (next == baseIndex_) next += step;
        select(next);
        return;
    }
    FxWindow::keyPressEvent(event);
}

void FusionPicker::wheelEvent(QWheelEvent* event) {
    // One notch is 120 eighths of a degree; smaller deltas divide to zero and are ignored. A
    // positive delta scrolls up.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && listBox().contains(event->position().toPoint())) scrollTo(scroll_ - notches);
    event->accept();
}

void FusionPicker::paintButton(QPainter& p, const QRect& r, const QString& label, bool selected,
                               bool hovered) {
    p.setPen(colours_.border);
    p.setBrush(selected ? colours_.accent : (hovered ? colours_.hover : colours_.face));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(selected ? colours_.onAccent : colours_.text);
    p.drawText(r, Qt::AlignCenter, label);
}

void FusionPicker::paintList(QPainter& p) {
    const QRect box = listBox();
    p.setPen(colours_.border);
    p.setBrush(colours_.face);
    p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    p.save();
    p.setClipRect(box.adjusted(1, 1, -1, -1));
    for (int i = 0; i < names_.size(); ++i) {
        if (i == baseIndex_) continue;
        const QRect row = rowOf(i);
        // Rows scrolled above the list top are skipped, and drawing stops at the first row that
        // reaches past the box's bottom.
        if (row.top() < kListTop) continue;
        if (row.bottom() > box.bottom()) break;
        if (i == selected_) {
            p.fillRect(row, colours_.hover);
            p.fillRect(QRect(row.left(), row.top(), 3, row.height()), colours_.accent);
        } else if (i == hoverRow_) {
            p.fillRect(row, colours_.hover);
        }
        p.setPen(i == selected_ ? colours_.accent : colours_.text);
        const QRect textRect = row.adjusted(12, 0, -8, 0);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(names_[i], Qt::ElideRight, textRect.width()));
    }
    p.restore();
}

void FusionPicker::paintBody(QPainter& p) {
    p.setFont(uiFont(13));
    p.setPen(colours_.dimText);
    p.drawText(QPoint(16, 34 + p.fontMetrics().ascent()), text("fusionPick2"));
    paintList(p);
    p.setPen(colours_.dimText);
    p.drawText(QPoint(16, 224 + p.fontMetrics().ascent()), text("fusionA"));
    // Button k is labelled (k + 1) × 10 %, from 10 % to 90 %.
    for (int k = 0; k < 9; ++k)
        paintButton(p, opacityButton(k), QStringLiteral("%1 %").arg(10 * (k + 1)), k == alphaIndex_,
                    k == hoverButton_);
    paintButton(p, applyButton(), text("apply"), true, hoverButton_ == kApply);
    paintButton(p, cancelButton(), text("cancel"), false, hoverButton_ == kCancel);
}

std::optional<std::pair<int, float>>
pickFusionOverlay(QWidget* owner, int baseIndex, const QStringList& names, const ThemeColours& colours) {
    FusionPicker picker(owner, baseIndex, names);
    picker.setColours(colours);
    picker.run();
    // Nothing is returned when the window closed without Apply, or when no series could be
    // selected because the list held only the base.
    if (!picker.applied() || picker.selected() < 0) return std::nullopt;
    return std::make_pair(picker.selected(), picker.opacity());
}

} // namespace vel
