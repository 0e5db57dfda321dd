// A study shared as a link: the link input box and the download (main_window_link.cpp).

#include "app/features/features.h"
#include "app/features/row_helpers.h"
#include "app/main_window.h"

namespace vel {

void registerLinkFeature(FeatureContext& ctx) {
    MainWindow& w = ctx.window;
    ctx.commands.add(buttonRow(cmd::kLink, [&w] { w.openLink(); }));
}

} // namespace vel
