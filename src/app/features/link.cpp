// A study shared as a link: the link input box and the download (main_window_link.cpp).

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "ui/command_rows.h"

namespace vel {

void registerLinkFeature(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    ctx.commands.add(buttonRow(cmd::kLink, [&w] { w.openLink(); }));
}

} // namespace vel
