// The segmentation mask: the context menu's mask submenu and the B key. Mask editing is not in this
// version yet: the submenu's items say so, and B answers as when no mask exists.

#include "app/features/features.h"
#include "app/features/row_helpers.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "load/text_table.h"

#include <cstdio>

namespace vel {

namespace {

constexpr int kBrushRadii[] = {2, 5, 10, 20};

} // namespace

void registerMaskFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    MainWindow& w = ctx.window;
    const std::pair<int, const char*> items[] = {
        {ctx::kMaskPaint, "maskPaint"},   {ctx::kMaskErase, "maskErase"}, {ctx::kMaskFill, "maskFill"},
        {ctx::kMaskLoad, "maskLoad"},     {ctx::kMaskSave, "maskSave"},   {ctx::kMaskOverlay, "maskOverlay"},
        {ctx::kMaskBinary, "maskBinary"}};
    for (const auto& [id, key] : items) t.add(unavailableRow(id, key));
    for (int i = 0; i < 4; ++i) {
        CommandRow r = unavailableRow(ctx::kMaskRadiusFirst + i);
        r.text = [radius = kBrushRadii[i]] {
            char text[160];
            std::snprintf(text, sizeof text, "%s: %d", lookupText("maskRadius"), radius);
            return std::string(text);
        };
        t.add(std::move(r));
    }
    t.add(row(keycmd::kMaskEditing, {}, [&w] { setStatusText(w, kNoMaskStatus); }));
}

} // namespace vel
