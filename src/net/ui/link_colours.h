#pragma once
// The theme colours the link windows paint with, filled by the window that opens them.

#include <QColor>
#include <QFont>
#include <QString>

namespace vel {

struct LinkColours {
    QColor background{0x1e, 0x20, 0x24};
    QColor text{0xe6, 0xe6, 0xe6};
    QColor dimText{0x9a, 0x9e, 0xa6};
    QColor border{0x3a, 0x3e, 0x46};
    QColor accent{0x2f, 0x7d, 0xf6};
    QColor onAccent{0xff, 0xff, 0xff};
    QColor face{0x2a, 0x2d, 0x33}; // edit boxes and buttons
    QColor hover{0x34, 0x38, 0x40};
};

// The windows' interface face at a pixel size: "Segoe UI" where installed, else the sans family.
inline QFont linkFont(int pixelSize, bool semibold = false) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("IBM Plex Sans"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace vel
