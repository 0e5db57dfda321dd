// The About page's links: where the clickable boxes lie and what they open.

#include "view/about_page.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vel;

// The email box is 24 pixels high, the web box starts 30 pixels below it, and the boxes are
// centred within a pixel. A point outside both boxes gives an empty string.
TEST(AboutPage, LinkBoxesOpenMailAndPage) {
    const AboutLinks links = aboutLinks(kAboutWidth);
    EXPECT_EQ(links.email.height(), 24);
    EXPECT_EQ(links.web.top() - links.email.top(), 30);
    EXPECT_NEAR(links.email.center().x(), kAboutWidth / 2, 1);
    EXPECT_EQ(aboutLinkAt(kAboutWidth, links.email.center()), QStringLiteral("mailto:") + kContactEmail);
    EXPECT_EQ(aboutLinkAt(kAboutWidth, links.web.center()), QString::fromUtf8(kWebPage));
    EXPECT_TRUE(aboutLinkAt(kAboutWidth, QPoint(5, 5)).isEmpty());
}

// The text colours differ from the accent, so accent pixels on the row two above the web box's
// bottom come only from the underline.
TEST(AboutPage, HoveredLinkIsUnderlined) {
    ShellStyle style;
    style.accent = QColor(0, 200, 255);
    style.text = style.dimText = QColor(200, 200, 200);
    const QRect web = aboutLinks(kAboutWidth).web;
    auto underline = [&](QPoint hover) {
        QImage img(kAboutWidth, kAboutHeight, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        paintAboutPage(p, kAboutWidth, {QStringLiteral("Версия"), QStringLiteral("Разработчик: ")}, style,
                       hover);
        p.end();
        int n = 0;
        for (int x = web.left(); x <= web.right(); ++x)
            n += img.pixel(x, web.bottom() - 2) == style.accent.rgb();
        return n;
    };
    // Hovering the link must underline more than half its width; hovering the corner must not.
    EXPECT_GT(underline(web.center()), web.width() / 2);
    EXPECT_LT(underline(QPoint(0, 0)), web.width() / 2);
}

// Painting text on a QImage needs a QGuiApplication, so it exists before any test runs.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
