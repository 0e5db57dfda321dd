// Derived series and curves of the active pane's series: the subtraction series, the fusion picker
// and its hot-iron series, and the time-intensity curve window (context items 260–262). The
// toolbar's subtraction and fusion buttons run the same two commands. A derived series is appended
// through the series list's one place of change and shown in the active pane; from there it
// behaves like a loaded one.

#include "analysis/dsa.h"
#include "analysis/fusion.h"
#include "analysis/tic.h"
#include "analysis/ui/fusion_picker.h"
#include "analysis/ui/tic_window.h"
#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "load/text_table.h"
#include "ui/command_rows.h"
#include "ui/theme.h"
#include "view/series_changes.h"
#include "view/viewer.h"
#include "view/viewport.h"

namespace vel {

namespace {

int32_t activeSeries(const Viewer& v) { return paneSeriesIndex(v.view, v.series, v.view.activePane); }

void warn(FeatureWindow& w, const char* titleKey, const char* textKey) {
    w.showWarning(lookupText(titleKey), lookupText(textKey));
}

// Appends the images as a new series and shows it in the active pane with its own window.
void addDerivedSeries(FeatureWindow& w, std::vector<DicomImage> images, std::string name) {
    Series s;
    s.name = std::move(name);
    s.images = std::move(images);
    Viewer& v = w.viewer();
    const int32_t index = appendSeries(v, std::move(s), &w.viewport());
    putSeriesInPane(v.view, v.series, v.view.activePane, index);
    v.view.currentSeries = index;
    resetWindowFromImage(v.view, v.series);
    w.refreshShell();
}

void runDsa(FeatureWindow& w) {
    const Viewer& v = w.viewer();
    const int32_t s = activeSeries(v);
    if (s < 0) return warn(w, "dsa", "dsaNeed");
    const Series& source = v.series[size_t(s)];
    DerivedImages dsa = makeDsaImages(source);
    if (dsa.status == DerivedStatus::NeedFrames) return warn(w, "dsa", "dsaNeed");
    if (dsa.status != DerivedStatus::Ok) return warn(w, "dsa", "derivedColour");
    addDerivedSeries(w, std::move(dsa.images), std::string(kDsaPrefix) + source.name);
}

void warnFusion(FeatureWindow& w, DerivedStatus status) {
    switch (status) {
    case DerivedStatus::Colour:
        return warn(w, "fusion", "derivedColour");
    case DerivedStatus::DifferentSizes:
        return warn(w, "fusion", "fusionDim");
    default:
        return warn(w, "fusion", "fusNeed");
    }
}

void runFusion(FeatureWindow& w) {
    const Viewer& v = w.viewer();
    const int32_t base = activeSeries(v);
    if (base < 0 || v.series.size() < 2) return warn(w, "fusion", "fusNeed");
    QStringList names;
    for (size_t i = 0; i < v.series.size(); ++i) names << fusionRowText(int(i), v.series[i].name);
    // The list only grows while the picker is open (reformats arriving), so the indices hold.
    const auto choice = pickFusionOverlay(&w.widget(), base, names, themeColours(currentTheme()));
    if (!choice) return;
    const Series& baseSeries = v.series[size_t(base)];
    DerivedImages fused = makeFusionImages(baseSeries, v.series[size_t(choice->first)], choice->second);
    if (fused.status != DerivedStatus::Ok) return warnFusion(w, fused.status);
    addDerivedSeries(w, std::move(fused.images), std::string(kFusionPrefix) + baseSeries.name);
}

// The region of the curve: the last ellipse or rectangle of the series with two points, else the
// square in the middle.
TicRegion ticRegion(const MeasureEditor& measures, uint32_t seriesId) {
    TicRegion region;
    for (const MeasureRecord& r : measures.records()) {
        if ((r.type != toolEllipse && r.type != toolRect) || uint32_t(r.series) != seriesId || r.count < 2)
            continue;
        region.shape = r.type == toolEllipse ? TicRegion::Shape::Ellipse : TicRegion::Shape::Box;
        region.xa = r.x[0], region.ya = r.y[0], region.xb = r.x[1], region.yb = r.y[1];
    }
    return region;
}

void runTic(FeatureWindow& w) {
    const Viewer& v = w.viewer();
    const int32_t s = activeSeries(v);
    if (s < 0) return warn(w, "tic", "ticNeed");
    const Series& series = v.series[size_t(s)];
    const std::optional<std::vector<float>> curve = computeTic(series, ticRegion(v.measures, series.id));
    if (!curve) return warn(w, "tic", "derivedColour");
    TicWindow window(&w.widget(), *curve, ticTimes(series));
    window.setColours(themeColours(currentTheme()));
    window.run();
}

} // namespace

void registerDerivedFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    t.add(buttonRow(cmd::kFusion, [&w] { runFusion(w); }));
    t.add(buttonRow(cmd::kSubtraction, [&w] { runDsa(w); }));
    t.add(row(ctx::kDsa, "mDsa", [&w] { runDsa(w); }));
    t.add(row(ctx::kFusion, "mFusion", [&w] { runFusion(w); }));
    t.add(row(ctx::kTic, "mTic", [&w] { runTic(w); }));
}

} // namespace vel
