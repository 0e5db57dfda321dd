// Derived series and curves: DSA, fusion and the time-intensity curve (context items 260–262), and
// the fusion and subtraction buttons, which only say they are not in this version. The analysis
// windows replace the three context rows when they arrive.

#include "app/features/features.h"
#include "app/features/row_helpers.h"
#include "app/main_window.h"
#include "load/text_table.h"

namespace vel {

void registerDerivedFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    MainWindow& w = ctx.window;
    const auto notAvailable = [&w] { setStatusText(w, lookupText("stNotAvail")); };
    t.add(row(cmd::kFusion, {}, notAvailable));
    t.add(row(cmd::kSubtraction, {}, notAvailable));
    t.add(unavailableRow(ctx::kDsa, "mDsa"));
    t.add(row(ctx::kFusion, "mFusion", [&w, &s = ctx.state, notAvailable] {
        if (s.viewer.series.size() < 2)
            w.showWarning(lookupText("fusion"), lookupText("fusNeed"));
        else
            notAvailable();
    }));
    t.add(unavailableRow(ctx::kTic, "mTic"));
}

} // namespace vel
