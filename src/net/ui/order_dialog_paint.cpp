// Drawing of the order dialog: header with the title and close mark, the two labelled edit boxes, the
// status line and the Close and Send buttons.

#include "net/ui/order_dialog.h"

#include "load/text_table.h"
#include "net/ui/dialog_header.h"

#include <QPainter>

namespace vel {

namespace {

constexpr int kSeparatorY = 39;
constexpr QRect kUrlLabel{14, 49, 452, 18}, kUrlBox{14, 69, 452, 26};
constexpr QRect kCommentLabel{14, 103, 452, 18}, kCommentBox{14, 123, 452, 26};

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

} // namespace

void OrderDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawDialogHeader(p, *this, colours_, text(smartFill_ ? "smTitle" : "orderTitle"), 14, kSeparatorY,
                     headerCloseRect(), hover_ == kHeaderClose);
    p.fillRect(QRect(0, kSeparatorY, width(), 1), colours_.border);

    // Labels and edit boxes.
    p.setFont(interfaceFont(13));
    p.setPen(colours_.dimText);
    p.drawText(kUrlLabel, Qt::AlignVCenter | Qt::AlignLeft, text("orderUrl"));
    p.drawText(kCommentLabel, Qt::AlignVCenter | Qt::AlignLeft, text("orderComment"));
    p.setPen(colours_.border);
    p.setBrush(colours_.face);
    for (const QRect& box : {kUrlBox, kCommentBox})
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    // Status line, one line with an ellipsis.
    const QRect status = statusRect();
    p.setPen(colours_.text);
    p.drawText(status, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(status_, Qt::ElideRight, status.width()));

    // Close (Cancel while busy) and Send in the accent style; Send shows no hover while busy.
    p.setFont(interfaceFont(15));
    p.setPen(colours_.border);
    p.setBrush(hover_ == kClose ? colours_.hover : colours_.face);
    p.drawRoundedRect(QRectF(closeButtonRect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(colours_.text);
    p.drawText(closeButtonRect(), Qt::AlignCenter, text(busy_ ? "cancel" : "close"));
    p.setPen(Qt::NoPen);
    p.setBrush(!busy_ && hover_ == kSend ? colours_.accent.lighter(115) : colours_.accent);
    p.drawRoundedRect(QRectF(sendRect()), 4, 4);
    p.setPen(colours_.onAccent);
    p.drawText(sendRect(), Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text(busy_ ? "orderWait" : "orderSend"), Qt::ElideRight,
                                          sendRect().width() - 8));
}

} // namespace vel
