// Opening studies: the open dialogs, the recent list, a new or duplicate window, and Exit.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/new_window.h"
#include "load/recent.h"
#include "ui/command_rows.h"

namespace vel {

namespace {

constexpr int kRecentShown = 10;
// Mode values passed to startInstance: one for a fresh window, one for a duplicate of this one.
constexpr int kNewWindowMode = 0, kDuplicateMode = 1;

void addRecentRows(CommandTable& t, FeatureWindow& w) {
    // Ten fixed rows are added once, and each closure reloads the recent list when it runs, so the
    // rows track the list as it changes. With three entries, rows 3 to 9 show empty text and are
    // disabled.
    for (int k = 0; k < kRecentShown; ++k) {
        CommandRow r = row(cmd::kRecentFirst + k, {}, [&w, k] {
            const RecentList list = loadRecent();
            // An index past the list's end does nothing, because the list may have shrunk since
            // the menu was shown.
            if (size_t(k) < list.size()) w.loadPaths({list[size_t(k)]});
        });
        r.text = [k] {
            const RecentList list = loadRecent();
            return size_t(k) < list.size() ? list[size_t(k)].string() : std::string();
        };
        r.enabled = [k] { return size_t(k) < loadRecent().size(); };
        t.add(std::move(r));
    }
}

} // namespace

void registerOpeningFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    t.add(buttonRow(cmd::kOpen, [&w] { w.openFiles(); }));
    t.add(row(cmd::kOpenFiles, "openFileDcm", [&w] { w.openFiles(); }));
    t.add(row(cmd::kOpenZip, "openZip", [&w] { w.openFiles(); }));
    t.add(row(cmd::kOpenFolder, "openFolderDcm", [&w] { w.openFolder(); }));
    t.add(row(cmd::kNewWindow, "mNewWin", [] { startInstance(kNewWindowMode); }));
    t.add(row(cmd::kDuplicateWindow, "mDupWin", [] { startInstance(kDuplicateMode); }));
    t.add(row(cmd::kExit, "exitApp", [&w] { w.widget().close(); }));
    addRecentRows(t, w);
}

} // namespace vel
