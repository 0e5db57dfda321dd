#pragma once
// The shell's themed toolbar as a window of this subsystem takes it: the widget laid across the top
// of the window, its height, and how the window marks a pressed button. The shell builds it (its
// buttons report to the window); a window without one shows its own plain row.

#include <QWidget>

#include <functional>

namespace vel {

struct WindowToolbar {
    QWidget* widget = nullptr;
    std::function<int()> height;
    std::function<void(int id, bool on)> setPressed;
};

} // namespace vel
