/*
 * Runs the open-disc command. A volume is chosen, one background thread walks it for DICOM files,
 * and the list comes back through the done callback to be accepted on the interface thread.
 * running_ and found_ are the state shared with the interface. running_ stays true until done has
 * returned, so a second command in the meantime only sets the status text.
 */
#include "load/disc_scan.h"

#include "load/expand_input.h"
#include "load/folder_walk.h"
#include "load/log.h"

#include <system_error>

namespace vel {

namespace {

// Interface callbacks are optional; an empty std::function is skipped rather than called.
template <typename F, typename... A> void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

const char* yesNo(bool yes) { return yes ? "есть" : "нет"; }

std::string logSuffix() { return "\n\n" + pathText(logPath()); }

} // namespace

bool hasDicomFolder(const std::filesystem::path& root) {
    std::error_code ec;
    return std::filesystem::is_directory(root / "DICOM", ec);
}

DiscScan::~DiscScan() {
    if (thread_.joinable()) thread_.join();
}

void DiscScan::openDisc(const std::vector<MountedVolume>& volumes, const LoadUi& ui, Done done) {
    if (running() || loadProgress().running()) {
        call(ui.setStatus, "cdReading");
        return;
    }
    const MountedVolume* withDicom = nullptr;
    const MountedVolume* optical = nullptr;
    for (const MountedVolume& v : volumes) {
        const bool dicom = hasDicomFolder(v.root);
        logf("openCdrom: том %s тип %u, папка DICOM %s", pathText(v.root).c_str(), unsigned(v.type),
             yesNo(dicom));
        // Every volume is checked and logged, but only the first with a DICOM folder and the first
        // optical one are kept, and the DICOM one is preferred.
        if (dicom && !withDicom) withDicom = &v;
        if (v.type == DriveType::Optical && !optical) optical = &v;
    }
    const MountedVolume* chosen = withDicom ? withDicom : optical;
    if (!chosen) {
        logf("openCdrom: подходящих носителей нет");
        call(ui.inform, "openCd", "noCdDrive", logSuffix());
        return;
    }
    const bool dicom = chosen == withDicom;
    logf("openCdrom: корень %s (DICOM-папка %s), бюджет %zu, дедлайн %s", pathText(chosen->root).c_str(),
         yesNo(dicom), budget, dicom ? "нет" : "60 с");
    call(ui.hidePercent);
    call(ui.setStatus, "cdReading");
    call(ui.setBusy, true);
    call(ui.repaint);
    found_ = 0;
    running_ = true;
    // A finished scan's thread stays joinable until joined here, and assigning over a joinable
    // std::thread would terminate the program.
    if (thread_.joinable()) thread_.join();
    try {
        // When no thread can be started, running_ is reset so the command can be tried again, and
        // done is never called.
        thread_ = std::thread(&DiscScan::run, this, chosen->root, dicom, std::move(done));
    } catch (const std::system_error&) { running_ = false; }
}

void DiscScan::run(std::filesystem::path root, bool dicomFolder, Done done) {
    const uint64_t start = tickMs();
    FolderWalk walk;
    walk.maxDepth = maxDepth;
    walk.budget = budget;
    // A volume with a DICOM folder is walked without a deadline; only a walk over the whole volume
    // is cut off after deadlineMs.
    walk.deadlineMs = dicomFolder ? 0 : start + deadlineMs;
    walk.found = &found_;
    const std::filesystem::path first = dicomFolder ? root / "DICOM" : root;
    logf("скан: старт %s, бюджет %zu", pathText(first).c_str(), walk.budget);

    std::vector<std::filesystem::path> paths;
    const bool foundInDicom = dicomFolder && collectDicomFiles(first, 0, walk, paths);
    // When the DICOM folder yields nothing, the root is walked with the same FolderWalk, so the
    // budget already spent carries over.
    if (!foundInDicom) collectDicomFiles(root, 0, walk, paths);
    found_ = uint32_t(paths.size());
    logf("скан: готово %u файлов, бюджет остаток %zu, %llu мс%s", unsigned(paths.size()), walk.budget,
         (unsigned long long)(tickMs() - start),
         walk.budget == 0 && walk.deadlineMs != 0 ? " (бюджет/дедлайн исчерпан)" : "");
    // The scan counts as running until its result has been handed over.
    if (done) done(std::move(paths));
    running_ = false;
}

std::optional<LoadResult> acceptScanResult(std::vector<std::filesystem::path> paths, const LoadUi& ui) {
    // The busy state and percent display are left as the running load set them.
    if (loadProgress().running()) {
        logf("CD_SCAN: пропущен — загрузка ещё идёт");
        return std::nullopt;
    }
    call(ui.setBusy, false);
    call(ui.hidePercent);
    if (!paths.empty()) {
        logf("CD_SCAN: найдено %u — loadFiles", unsigned(paths.size()));
        return loadFiles(paths, ui);
    }
    logf("CD_SCAN: найдено 0 — «На диске не найдено исследований»");
    call(ui.setStatus, "noDicomCd");
    call(ui.repaint);
    call(ui.inform, "openCd", "noDicomCd", logSuffix());
    return std::nullopt;
}

} // namespace vel
