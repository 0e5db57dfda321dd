// Drawing of the PACS dialog: header, field boxes and labels, buttons, status lines and the table.

#include "net/ui/dialog_header.h"
#include "net/ui/pacs_dialog.h"
#include "net/ui/pacs_worker.h"

#include <QPainter>

namespace vel {

namespace {

// The head row spans y 190 to 214 and the body spans 214 to 496. The body starts one pixel lower
// because of the border line at kBodyTop, which leaves 281 px, about ten 26 px rows.
constexpr int kHeader = 40;
constexpr int kTableLeft = 24, kHeadTop = 190, kBodyTop = 214, kBodyBottom = 496;
constexpr int kRowHeight = 26;
constexpr int kSeparatorY = 504;
constexpr QRect kMainStatus{152, 516, 464, 32};

// The widths add up to 592, the width used below for the header line and the body rectangle;
// starting at x 24, the table ends at 616 within the 640 px window. Changing a width means
// changing 592 as well.
constexpr int kColumnWidths[] = {150, 90, 70, 70, 212};

// Indexed by Field, so the order must follow the enum.
const char* const kLabels[PacsDialog::kFieldCount] = {
    "pacsHost", "pacsPort", "pacsAet", "pacsPatient", "pacsModality", "pacsDateFrom", "pacsDateTo"};

// The text is inset 6 px on the left and 4 px on the right, then elided to fit. For example, a 150
// px column leaves 140 px of text.
void drawCell(QPainter& p, int x, int width, int top, int height, const QString& s, const QColor& colour) {
    const QRect r(x + 6, top, width - 10, height);
    p.setPen(colour);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(s, Qt::ElideRight, r.width()));
}

} // namespace

// Everything is redrawn from member state on each paint. The field boxes and label positions are
// read from boxes_ and labelX_ and are not recomputed here.
void PacsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawDialogHeader(p, *this, colours_, QStringLiteral("PACS"), 24, kHeader, closeRect(), hoverButton_ == 3);

    // Labels and field boxes.
    p.setFont(interfaceFont(13));
    for (int i = 0; i < kFieldCount; ++i) {
        p.setPen(colours_.dimText);
        p.drawText(QRect(labelX_[i], boxes_[i].y(), boxes_[i].x() - labelX_[i], boxes_[i].height()),
                   Qt::AlignVCenter | Qt::AlignLeft, pacsText(kLabels[i]));
        p.setPen(colours_.border);
        p.setBrush(colours_.face);
        // The half-pixel inset puts the 1 px antialiased border on pixel centres instead of
        // blurring it across two pixels.
        p.drawRoundedRect(QRectF(boxes_[i]).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

    // Buttons: hover fill when not busy, the label dimmed while busy.
    const auto button = [&](const QRect& r, const char* key, int index) {
        p.setPen(colours_.border);
        // Index values match hoverButton_. While busy there is no hover fill, even when the
        // pointer is over a button.
        p.setBrush(!busy_ && hoverButton_ == index ? colours_.hover : colours_.face);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(busy_ ? colours_.disabledText : colours_.text);
        p.setFont(interfaceFont(15));
        p.drawText(r, Qt::AlignCenter, pacsText(key));
    };
    // Index 3, the close mark, is drawn by the header call above.
    button(checkRect(), "pacsEcho2", 0);
    button(searchRect(), "pacsFind", 1);
    button(downloadRect(), "pacsGet", 2);

    // Status lines, single line with an ellipsis.
    const auto statusColour = [&](int kind) {
        // Error and failed map to the error colour, success and reachable to the accent, and
        // neutral to plain text.
        if (kind == kError || kind == kFailed) return colours_.error;
        if (kind == kSuccess || kind == kReachable) return colours_.accent;
        return colours_.text;
    };
    p.setFont(interfaceFont(13));
    // The echo status sits between the AET box and the Check button, with 12 px left and 8 px
    // right margins. If the AET box ended at x 300, the width would be 500 - 300 - 20 = 180.
    const QRect echoRect(boxes_[kAet].right() + 12, 84, checkRect().left() - boxes_[kAet].right() - 20, 26);
    p.setPen(statusColour(echoKind_));
    p.drawText(echoRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(echoText_, Qt::ElideRight, echoRect.width()));
    p.setPen(statusColour(mainKind_));
    p.drawText(kMainStatus, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(mainText_, Qt::ElideRight, kMainStatus.width()));
    // The separator lies between the table bottom (496) and the Download button and main status
    // (516).
    p.fillRect(QRect(0, kSeparatorY, width(), 1), colours_.border);

    // Table headers.
    const QString heads[] = {pacsText("pacsPatient"), QStringLiteral("ID"), pacsText("pacsDate"),
                             pacsText("pacsModality"), pacsText("pacsDesc")};
    int x = kTableLeft;
    for (int c = 0; c < 5; ++c) {
        drawCell(p, x, kColumnWidths[c], kHeadTop, kBodyTop - kHeadTop, heads[c], colours_.dimText);
        x += kColumnWidths[c];
    }
    // A border line under the headings; the body rectangle below starts one pixel beneath it.
    p.fillRect(QRect(kTableLeft, kBodyTop, 592, 1), colours_.border);

    // Table body.
    const QRect body(kTableLeft, kBodyTop + 1, 592, kBodyBottom - kBodyTop - 1);
    p.save();
    // The clip keeps partly scrolled rows from painting over the headings or the separator.
    p.setClipRect(body);
    if (rows_.empty()) {
        p.setPen(colours_.dimText);
        p.drawText(body, Qt::AlignCenter, pacsText("pacsEmptyTable"));
    }
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QRect rr = rowRect(r);
        // Rows wholly outside the body are skipped; rows that are partly visible are drawn and
        // clipped.
        if (rr.bottom() < kBodyTop || rr.top() > kBodyBottom) continue;
        // Selected and hovered rows share the hover fill, and only the selection also gets the 3
        // px accent bar.
        p.fillRect(rr, r == selected_ || r == hovered_ ? colours_.hover : colours_.panel);
        p.fillRect(QRect(rr.left(), rr.bottom(), rr.width(), 1), colours_.border);
        if (r == selected_) p.fillRect(QRect(rr.left(), rr.top(), 3, rr.height()), colours_.accent);
        const PacsRow& row = rows_[size_t(r)];
        const QString cells[] = {row.patientName, row.patientId, row.studyDate, row.modalities,
                                 row.description};
        int cx = kTableLeft;
        for (int c = 0; c < 5; ++c) {
            drawCell(p, cx, kColumnWidths[c], rr.top(), kRowHeight, cells[c], colours_.text);
            cx += kColumnWidths[c];
        }
    }
    // Removes the table clip.
    p.restore();
}

} // namespace vel
