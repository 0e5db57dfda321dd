#pragma once
// Opening a study shared as a link: classify and plan, run the worker while the progress window is
// shown modally, then open what arrived through the owner's load.

#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace vel {

// What the download needs of the window that owns it.
struct LinkHost {
    ThemeColours colours;
    std::function<QString()> statusText;
    std::function<void(const QString&)> setStatus;
    std::function<void(int percent)> setProgress; // -1 hides the percentage
    std::function<void(const std::filesystem::path&)> load;
};

inline constexpr int kLinkInputCapacity = 1024;
inline constexpr int kWorkerWaitMs = 15000;

// Runs the whole download; returns when the progress window has closed and the worker has ended
// (or 15 s have passed waiting for it).
void loadFromUrl(QWidget* parent, const std::string& link, const LinkHost& host);

} // namespace vel
