#pragma once
// The About page of the program's dialog window: product name, version, developer and links.

#include "view/dialog_frame.h"
#include "view/shell_style.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace vel {

// Product settings shown on the About page.
inline constexpr const char* kProductVersion = "1.16.4";
inline constexpr const char* kDeveloperName = "VELDOR Team";
inline constexpr const char* kContactEmail = "support@veldor.example";
inline constexpr const char* kWebPage = "https://veldor.example";

inline constexpr int kAboutWidth = 700;
inline constexpr int kAboutHeight = 560;

// Texts of the page from the text table: `version` and `developer`.
struct AboutTexts {
    QString version;
    QString developer;
};

// The clickable boxes of the e-mail address and the web page for a client area `width` wide.
struct AboutLinks {
    QRect email, web;
};
AboutLinks aboutLinks(int width);

// The link under `pos` ("mailto:…" or the page), empty when none.
QString aboutLinkAt(int width, QPoint pos);

// Paints the page; `hover` underlines the link under the pointer.
void paintAboutPage(QPainter& p, int width, const AboutTexts& texts, const ShellStyle& style, QPoint hover);

// The page in the dialog frame; a click on a link opens it with the system's default handler.
class AboutPage final : public DialogPage {
  public:
    explicit AboutPage(AboutTexts texts) : texts_(std::move(texts)) {}
    void paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) override;
    bool clickable(QPoint pos, QSize client, int scroll) const override;
    PageAction click(QPoint pos, QSize client, int scroll) override;

  private:
    AboutTexts texts_;
};

} // namespace vel
