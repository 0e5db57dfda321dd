/*
 * Lays out, paints and hit-tests a row of buttons from a fixed table, keeping the layoutToolbar
 * result in layout_, whose rects and visible flags are indexed like buttons_. Every change that
 * can move buttons (width, theme, language) goes through relayout, which also drops hover and held
 * state. Mouse handling works on entry indices and reports button identifiers: an arrow part fires
 * onArrow on press, a main part fires onCommand on release over the same entry.
 */
#include "ui/toolbar.h"

#include "ui/fonts.h"
#include "ui/toolbar_icons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace vel {
namespace {

constexpr int kArrowPart = 14;     // rightmost part of a kind-A button that opens its menu
constexpr int kIconArrowArea = 12; // icon-only drop-down buttons centre the icon left of this
constexpr double kButtonRadius = 4;
constexpr double kPlateRadius = 6;
constexpr int kCaretAlpha = 0x8C;
constexpr double kCaretStroke = 2.2;

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Labels are measured and drawn with this one font, so layout widths match the painted text.
QFont labelFont() { return interfaceFont(11); }

} // namespace

Toolbar::Toolbar(const Theme& theme, std::vector<ToolbarButton> buttons, QWidget* parent)
    : QWidget(parent), theme_(&theme), buttons_(std::move(buttons)) {
    // Mouse tracking delivers moves with no button held, which the hover highlight needs.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle first, so Qt can skip clearing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The connection uses this as context, so it ends when the toolbar is destroyed; themeAt maps
    // the signal's index back to the table entry.
    connect(&themeNotifier(), &ThemeNotifier::applied, this, [this](int index) { setTheme(themeAt(index)); });
    relayout();
}

void Toolbar::setTheme(const Theme& theme) {
    theme_ = &theme;
    // Button sizes come from the theme, so a new theme needs a new layout.
    relayout();
}

void Toolbar::setActiveTool(int id) {
    activeTool_ = id;
    update();
}

void Toolbar::setPressed(int id, bool on) {
    if (on)
        pressed_.insert(id);
    else
        pressed_.erase(id);
    update();
}

std::optional<QRect> Toolbar::buttonRect(int id) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Separators and hidden entries are skipped; the first shown button with the identifier
        // wins.
        if (buttons_[i].id != id || buttons_[i].isSeparator() || !layout_.visible[i]) continue;
        return QRect(mapToGlobal(layout_.rects[i].topLeft()), layout_.rects[i].size());
    }
    return std::nullopt;
}

// Computes a throwaway layout for the asked width without touching layout_.
int Toolbar::heightForWidth(int width) const { return layoutFor(width).height; }

QSize Toolbar::sizeHint() const { return {width(), layout_.height}; }

ToolbarLayout Toolbar::layoutFor(int width) const {
    const QFontMetrics metrics(labelFont());
    // The measuring lambda refers to the local metrics, so it is valid only during this call.
    return layoutToolbar(buttons_, *theme_, width, [&metrics](const char* label) {
        return metrics.horizontalAdvance(QString::fromUtf8(label));
    });
}

void Toolbar::relayout() {
    const int oldHeight = layout_.height;
    layout_ = layoutFor(width());
    // Old hover and held indices may point at moved or hidden buttons, so both are cleared.
    hover_ = held_ = -1;
    // updateGeometry only when the height changed, so parent layouts ask heightForWidth again.
    if (layout_.height != oldHeight) updateGeometry();
    update();
}

int Toolbar::entryAt(QPoint pos) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Returns an index into buttons_, not an identifier; -1 when no shown button is under the
        // point.
        if (!buttons_[i].isSeparator() && layout_.visible[i] && layout_.rects[i].contains(pos)) return int(i);
    }
    return -1;
}

bool Toolbar::inArrowPart(int entry, QPoint pos) const {
    const ToolbarButton& b = buttons_[entry];
    if (b.menuOnly) return true;
    // The arrow part is the last kArrowPart pixels: for a rect at x 100 and width 40, right() is
    // 139, so x from 126 to 139 counts.
    return b.arrow && pos.x() > layout_.rects[entry].right() - kArrowPart;
}

bool Toolbar::isLit(const ToolbarButton& b) const {
    // The active tool lights a button only if it is a tool; a pressed identifier lights any
    // button.
    return (b.tool && b.id == activeTool_) || pressed_.count(b.id) > 0;
}

bool Toolbar::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const int entry = entryAt(help->pos());
    if (entry < 0) {
        QToolTip::hideText();
        // Away from any button the tip is hidden and the event ignored but reported as handled.
        e->ignore();
        return true;
    }
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, roleColor(*theme_, cPanel));
    palette.setColor(QPalette::ToolTipText, roleColor(*theme_, cText));
    // The tooltip palette is shared by all tooltips in the application, so it is set from this
    // toolbar's theme each time a tip shows.
    QToolTip::setPalette(palette);
    QToolTip::showText(help->globalPos(), QString::fromUtf8(buttons_[entry].tooltip()), this,
                       layout_.rects[entry]);
    return true;
}

void Toolbar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) relayout();
    QWidget::changeEvent(e);
}

void Toolbar::resizeEvent(QResizeEvent*) { relayout(); }

void Toolbar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    const int entry = entryAt(pos);
    if (entry < 0) return;
    // The arrow part acts at once on press, with no held state; the main part waits for release.
    if (inArrowPart(entry, pos)) {
        const int id = buttons_[entry].id;
        const QRect screen(mapToGlobal(layout_.rects[entry].topLeft()), layout_.rects[entry].size());
        if (onArrow) onArrow(id, screen);
        return;
    }
    held_ = entry;
    update();
}

void Toolbar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || held_ < 0) return;
    const int held = held_;
    // Held state is cleared and a repaint asked before the callback, so a callback that opens a
    // menu does not leave the button drawn held.
    held_ = -1;
    update();
    // Releasing off the pressed button, or over another one, cancels the click.
    if (entryAt(e->position().toPoint()) != held) return;
    const ToolbarButton& b = buttons_[held];
    // The active tool is set before onCommand runs, so the callback already sees it.
    if (b.tool) activeTool_ = b.id;
    if (onCommand) onCommand(b.id);
}

void Toolbar::mouseMoveEvent(QMouseEvent* e) {
    const int entry = entryAt(e->position().toPoint());
    if (entry == hover_) return;
    hover_ = entry;
    update();
}

void Toolbar::leaveEvent(QEvent*) {
    hover_ = -1;
    update();
}

void Toolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), roleColor(*theme_, cToolbar));
    p.fillRect(QRect(0, height() - 1, width(), 1), roleColor(*theme_, cBorder));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A visible toolbar-edge colour switches to plates: runs of buttons sit on rounded plates and
    // separators are not drawn as lines.
    if (qAlpha(theme_->c[cToolbarEdge]) != 0) paintPlates(p);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!layout_.visible[i]) continue;
        if (buttons_[i].isSeparator()) {
            if (qAlpha(theme_->c[cToolbarEdge]) != 0) continue;
            const QRect& r = layout_.rects[i];
            p.fillRect(QRectF(r.x() + 4, r.y() + 0.2 * r.height(), 1, 0.6 * r.height()),
                       roleColor(*theme_, cBorder));
        } else {
            paintButton(p, int(i));
        }
    }
}

// Each run of shown buttons between separators sits on one rounded plate; the right-aligned
// buttons form their own run.
void Toolbar::paintPlates(QPainter& p) const {
    p.setPen(Qt::NoPen);
    p.setBrush(roleColor(*theme_, cToolbarEdge));
    auto plate = [&](QRect run) {
        // Empty runs, as between two adjacent separators, draw nothing.
        if (run.isNull()) return;
        // Each plate reaches 3 pixels beyond its run left and right and 2 above and below.
        p.drawRoundedRect(QRectF(run).adjusted(-3, -2, 3, 2), kPlateRadius, kPlateRadius);
    };
    QRect run, right;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ToolbarButton& b = buttons_[i];
        if (b.isSeparator()) {
            plate(run);
            run = QRect();
        } else if (layout_.visible[i]) {
            // Right-aligned buttons are not split by separators: they all join one run drawn last.
            QRect& target = b.rightAligned ? right : run;
            target = target.isNull() ? layout_.rects[i] : target.united(layout_.rects[i]);
        }
    }
    plate(run);
    plate(right);
}

void Toolbar::paintButton(QPainter& p, int entry) const {
    const Theme& t = *theme_;
    const ToolbarButton& b = buttons_[entry];
    const QRectF r = layout_.rects[entry];
    const bool lit = isLit(b);
    // Where the pressed fill is the accent itself, lit content switches to the text-on-accent colour.
    const bool accentFill = qAlpha(t.c[cPressedFill]) == 255 && t.c[cPressedFill] == t.c[cAccent];

    if (lit) {
        p.setPen(QPen(roleColor(t, cPressedOutline), 1));
        p.setBrush(roleColor(t, cPressedFill));
        // Inset by half a pixel so the 1-pixel antialiased outline falls on whole pixels.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius, kButtonRadius);
        if (!accentFill) {
            p.setPen(Qt::NoPen);
            p.setBrush(roleColor(t, cAccent));
            // A 16×3 bar centred near the bottom marks a lit button when the fill alone is not the
            // accent.
            p.drawRoundedRect(QRectF(r.center().x() - 8, r.bottom() - 3.5 - 1.5, 16, 3), 1.5, 1.5);
        }
    }
    if (hover_ == entry) {
        QColor fill = roleColor(t, cHover);
        // A held press doubles the hover alpha, capped at opaque: 20 becomes 40, and anything from
        // 128 up becomes 255.
        if (held_ == entry) fill.setAlpha(fill.alpha() >= 128 ? 255 : 2 * fill.alpha());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
    }

    const QColor ink = lit ? roleColor(t, accentFill ? cOnAccent : cAccent) : roleColor(t, cText);
    const double size = t.iconWithLabels;
    QRectF iconBox;
    if (layout_.labelled) {
        iconBox = QRectF(r.center().x() - size / 2, r.top() + 4, size, size);
    } else {
        // Compact arrow buttons centre their icon in the part left of the caret.
        const QRectF area = b.arrow ? r.adjusted(0, 0, -kIconArrowArea, 0) : r;
        iconBox = QRectF(area.center().x() - size / 2, area.center().y() - size / 2, size, size);
    }
    drawIcon(p, b.icon, iconBox, ink, t.iconStroke);

    if (b.arrow) {
        // The caret is 10 pixels near the top right in labelled layouts and 12 pixels vertically
        // centred otherwise, in a faded copy of the icon ink.
        const double w = layout_.labelled ? 10 : 12;
        const double x = r.x() + r.width() - (layout_.labelled ? 2 : 3) - w;
        const double y = layout_.labelled ? r.top() + 6 : r.center().y() - w / 2;
        drawIcon(p, iconCaret, QRectF(x, y, w, w), withAlpha(ink, kCaretAlpha), kCaretStroke);
    }
    if (layout_.labelled) {
        p.setFont(labelFont());
        // Labels use the dim text colour unless the button is lit.
        p.setPen(lit ? ink : roleColor(t, cDimText));
        // A 15-pixel-high strip starting 3 pixels below the icon.
        p.drawText(QRectF(r.x(), iconBox.bottom() + 3, r.width(), 15), Qt::AlignCenter,
                   QString::fromUtf8(b.label()));
    }
}

} // namespace vel
