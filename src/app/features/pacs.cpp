// PACS search and retrieve: the toolbar's PACS button and the menu's pacsSearch open the PACS dialog
// (src/net/ui/pacs_dialog.*); the downloaded study opens in the viewer. With VELDOR_SELFTEST_PACS set,
// the self-test drives the same dialog against that server.

#include "app/features/pacs.h"

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "net/ui/pacs_selftest.h"
#include "ui/command_rows.h"
#include "ui/theme.h"
#include "view/viewer.h"

namespace vel {

namespace {

PacsFilesHandler openInViewer(FeatureWindow& w) {
    return [&w](const std::vector<std::filesystem::path>& files) { w.loadPaths(files); };
}

} // namespace

PacsColours themePacsColours() {
    const Theme& t = currentTheme();
    PacsColours p;
    static_cast<ThemeColours&>(p) = themeColours(t);
    p.error = t.light ? QColor(0xC0, 0x39, 0x2B) : QColor(0xE0, 0x5A, 0x52);
    p.disabledText = p.dimText;
    return p;
}

void registerPacsFeature(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    CommandRow r = buttonRow(cmd::kPacs, [&w] { pacsdlg::open(&w.widget(), themePacsColours(), openInViewer(w)); });
    r.textKey = "pacsSearch";
    ctx.commands.add(std::move(r));
}

void runPacsFeatureSelfTest(FeatureWindow& w, const std::string& server, const std::filesystem::path& folder,
                            const PacsSelfTestCheck& check) {
    const auto target = parsePacsSelfTest(server);
    check("pacs: VELDOR_SELFTEST_PACS", target.has_value(), server);
    if (!target) return;
    const int opened = runPacsSelfTest(&w.widget(), themePacsColours(), *target, folder / "selftest-pacs.ini",
                                       openInViewer(w), check);
    check("pacs: study shown", opened == 0 || !w.viewer().series.empty(), std::to_string(opened) + " files");
}

} // namespace vel
