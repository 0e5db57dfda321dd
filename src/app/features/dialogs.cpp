// The dialog window's pages that commands open: DICOM tags, help and about.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "ui/command_rows.h"

namespace vel {

void registerDialogsFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    t.add(row(cmd::kShowTags, "showTags", [&w] { w.showDialog(dlg::Kind::Tags); }));
    t.add(row(cmd::kHelpWindow, "helpOnline", [&w] { w.showDialog(dlg::Kind::Help); }));
    t.add(row(cmd::kAbout, "about", [&w] { w.showDialog(dlg::Kind::About); }));
}

} // namespace vel
