#pragma once
// Switching the interface language while windows are open.

namespace vel {

// Tells every open window that the language changed: each top-level window gets
// QEvent::LanguageChange, which Qt hands on to its children before repainting them. Windows that
// keep texts outside their paint (titles, widget labels, toolbar widths) renew them in changeEvent.
void announceLanguageChange();

} // namespace vel
