/*
 * Paints the About page and finds its two links. aboutLinks gives the link boxes both to the
 * painting and to the hit test, so drawing, clickable and click agree on one geometry. Everything
 * below the title is placed at offsets from the title font's height, so a taller title moves the
 * rest down.
 */
#include "view/about_page.h"

#include "ui/faces.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>

namespace vel {
namespace {

constexpr int kLinkHeight = 24;

QFont titleFont() { return interfaceFont(34, QFont::Bold); }
QFont bodyFont() { return interfaceFont(14); }
QFont versionFont() { return monoFont(13); }

int titleHeight() { return QFontMetrics(titleFont()).height(); }

// Centres a box exactly as wide as the text; in a 700-pixel width a 200-pixel text starts at 250.
// An odd leftover pixel rounds down.
QRect centredBox(int width, int y, const QString& text, const QFont& font, int height) {
    const int w = QFontMetrics(font).horizontalAdvance(text);
    return {(width - w) / 2, y, w, height};
}

} // namespace

AboutLinks aboutLinks(int width) {
    const int h = titleHeight();
    return {centredBox(width, h + 208, QString::fromUtf8(kContactEmail), bodyFont(), kLinkHeight),
            centredBox(width, h + 238, QString::fromUtf8(kWebPage), bodyFont(), kLinkHeight)};
}

QString aboutLinkAt(int width, QPoint pos) {
    const AboutLinks links = aboutLinks(width);
    // The mail link gets the mailto: scheme; the web page is returned as it stands.
    if (links.email.contains(pos)) return QStringLiteral("mailto:") + QString::fromUtf8(kContactEmail);
    if (links.web.contains(pos)) return QString::fromUtf8(kWebPage);
    return {};
}

void paintAboutPage(QPainter& p, int width, const AboutTexts& texts, const ShellStyle& style, QPoint hover) {
    p.save();
    p.setBackgroundMode(Qt::TransparentMode);
    const int h = titleHeight();

    // The product name in two halves: text colour, then accent colour.
    const QString first = QStringLiteral("VEL"), second = QStringLiteral("DOR");
    const QFontMetrics tm(titleFont());
    const int w1 = tm.horizontalAdvance(first), w2 = tm.horizontalAdvance(second);
    // The two halves are measured separately and centred as one word, the second starting where
    // the first ends.
    const int x = (width - w1 - w2) / 2;
    p.setFont(titleFont());
    p.setPen(style.text);
    p.drawText(QRect(x, 110, w1, h), Qt::AlignLeft | Qt::AlignTop, first);
    p.setPen(style.accent);
    p.drawText(QRect(x + w1, 110, w2, h), Qt::AlignLeft | Qt::AlignTop, second);

    const QString version = texts.version + QStringLiteral(" ") + QString::fromUtf8(kProductVersion);
    p.setFont(versionFont());
    p.setPen(style.dimText);
    p.drawText(centredBox(width, h + 124, version, versionFont(), kLinkHeight), Qt::AlignLeft | Qt::AlignTop,
               version);

    const QFont body = bodyFont();
    const QFontMetrics bm(body);
    const QString name = QString::fromUtf8(kDeveloperName);
    const int dw = bm.horizontalAdvance(texts.developer), nw = bm.horizontalAdvance(name);
    // The label and the name are centred together as one line, in two colours.
    const int dx = (width - dw - nw) / 2;
    p.setFont(body);
    p.setPen(style.dimText);
    p.drawText(QRect(dx, h + 162, dw, kLinkHeight), Qt::AlignLeft | Qt::AlignTop, texts.developer);
    p.setPen(style.text);
    p.drawText(QRect(dx + dw, h + 162, nw, kLinkHeight), Qt::AlignLeft | Qt::AlignTop, name);

    const AboutLinks links = aboutLinks(width);
    p.setPen(style.accent);
    for (const auto& [box, text] : {std::pair{links.email, QString::fromUtf8(kContactEmail)},
                                    std::pair{links.web, QString::fromUtf8(kWebPage)}}) {
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        // The underline sits 2 pixels above the box's bottom edge and is drawn only for the box
        // under the pointer.
        if (box.contains(hover)) p.drawLine(box.left(), box.bottom() - 2, box.right(), box.bottom() - 2);
    }
    p.restore();
}

void AboutPage::paint(QPainter& p, QSize client, int, QPoint hover, const ThemeColours& style) {
    // Only the three colours the page uses are copied into the shell style; the scroll offset is
    // ignored.
    ShellStyle shell;
    shell.text = style.text;
    shell.dimText = style.dimText;
    shell.accent = style.accent;
    paintAboutPage(p, client.width(), texts_, shell, hover);
}

bool AboutPage::clickable(QPoint pos, QSize client, int) const {
    return !aboutLinkAt(client.width(), pos).isEmpty();
}

PageAction AboutPage::click(QPoint pos, QSize client, int) {
    const QString link = aboutLinkAt(client.width(), pos);
    // Opening is handed to the desktop; the page itself changes nothing, so the action is always
    // none.
    if (!link.isEmpty()) QDesktopServices::openUrl(QUrl(link));
    return PageAction::none;
}

} // namespace vel
