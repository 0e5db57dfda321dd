// Export, print and clipboard: the view or the whole window to a PNG or JPEG file, a printer or the
// clipboard.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "ui/command_rows.h"

namespace vel {

void registerExportFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    const auto png = [&w] { w.exportImage(ExportFormat::png); };
    CommandRow button = buttonRow(cmd::kExport, png);
    button.textKey = "exportLbl";
    t.add(std::move(button));
    t.add(row(keycmd::kExportPng, "exportLbl", png));
    t.add(row(cmd::kExportJpeg, "exportJpeg", [&w] { w.exportImage(ExportFormat::jpeg); }));
    t.add(row(cmd::kCopyView, "copyClip", [&w] { w.copyView(); }));
    t.add(row(cmd::kCopyAll, "copyAll", [&w] { w.copyAll(); }));
    t.add(buttonRow(cmd::kPrint, [&w] { w.print(false); }));
    t.add(row(cmd::kPrintView, "printLbl", [&w] { w.print(false); }));
    t.add(row(cmd::kPrintAll, "printAll", [&w] { w.print(true); }));
}

} // namespace vel
