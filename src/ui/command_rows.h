#pragma once
// Short forms for the rows that features and windows write.

#include "ui/command_table.h"

#include <functional>
#include <string>

namespace vel {

// A row that runs `action`.
inline CommandRow row(int id, std::string textKey, std::function<void()> action) {
    CommandRow r;
    r.id = id;
    r.textKey = std::move(textKey);
    r.action = std::move(action);
    return r;
}

// The same with a check mark rule.
inline CommandRow checkedRow(int id, std::string textKey, std::function<bool()> checked,
                             std::function<void()> action) {
    CommandRow r = row(id, std::move(textKey), std::move(action));
    r.checked = std::move(checked);
    return r;
}

// A toolbar button's row: "Pressed: <label>" follows its action.
inline CommandRow buttonRow(int id, std::function<void()> action) {
    CommandRow r = row(id, {}, std::move(action));
    r.reportsPress = true;
    return r;
}

} // namespace vel
