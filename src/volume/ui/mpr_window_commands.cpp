// The MPR window's toolbar slots and menu items.

#include "volume/ui/mpr_window.h"

#include "load/text_table.h"
#include "ui/export_capture.h"
#include "ui/export_image.h"
#include "volume/mask_fill.h"
#include "volume/ui/mask_commands.h"
#include "volume/ui/stl_dialog.h"

#include <QMenu>

namespace vel {
namespace {

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

constexpr const char* kToolKeys[kMprToolCount] = {"tLength", "tAngle", "tEllipse", "tRect", "tProbe"};
const QString kLeakText =
    QStringLiteral("Заливка прорвалась наружу (>3 млн вокс.) — откат; кликните в центр полости");

struct FloodRange {
    float lo, hi;
};

} // namespace

void MprWindow::toolbarCommand(int id, QPoint menuAt) {
    switch (id) {
    case mpr::kPrintButton:
        printWindow();
        return;
    case mpr::kScreenButton:
        toggleFullScreen();
        return;
    default:
        popupMenu(id, menuAt);
    }
}

std::vector<mpr::MenuEntry> MprWindow::menuEntries(int buttonId) const {
    mpr::MenuState s;
    s.windowCenter = state_.mprView.windowCenter;
    s.measureOn = measureOn_;
    s.tool = tool_;
    s.brush = state_.brush;
    s.thresholdExport = host_.sourceSeries() != nullptr;
    return mpr::menuEntries(buttonId, s);
}

void MprWindow::popupMenu(int buttonId, QPoint at) {
    const std::vector<mpr::MenuEntry> entries = menuEntries(buttonId);
    if (entries.empty()) return;
    QMenu menu(this);
    for (const mpr::MenuEntry& e : entries) {
        if (e.separatorBefore) menu.addSeparator();
        QAction* a = menu.addAction(e.text);
        a->setData(e.id);
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
        a->setEnabled(e.enabled);
    }
    if (QAction* chosen = menu.exec(at)) runMenuItem(chosen->data().toInt());
}

void MprWindow::runMenuItem(int item) {
    if (item >= mpr::kPresetFirst && item < mpr::kPresetFirst + kPresetCount)
        return setPreset(item - mpr::kPresetFirst);
    if (item >= mpr::kToolFirst && item < mpr::kToolFirst + kMprToolCount)
        return selectTool(MprTool(item - mpr::kToolFirst));
    if (item >= mpr::kRadiusFirst && item < mpr::kRadiusFirst + 4)
        return setRadius(mpr::kRadii[item - mpr::kRadiusFirst]);
    switch (item) {
    case mpr::kExit:
        close();
        return;
    case mpr::kExportPng:
        exportPng();
        return;
    case mpr::kCopy:
        copyToClipboard();
        return;
    case mpr::kExportStl:
        thresholdExport();
        return;
    case mpr::kMeasureOff:
        measureOff();
        return;
    case mpr::kBrush:
        setBrushOn(state_.brush, true);
        state_.brush.eraserOn = false;
        setStatus(QStringLiteral("Кисть"));
        return;
    case mpr::kEraser:
        setEraserOn(state_.brush, true);
        setStatus(QStringLiteral("Ластик"));
        return;
    case mpr::kFillSoft:
    case mpr::kFillBone:
    case mpr::kFillWindow:
        flood(item);
        return;
    case mpr::kClear:
        vel::clearMask(state_.mask);
        setStatus(QStringLiteral("Регион очищен"));
        afterMaskChange();
        return;
    case mpr::kRegionStl:
        exportRegionStl(this, state_, prompts_);
        return;
    case mpr::kLoadNifti:
        if (loadMaskDialog(this, state_, prompts_)) setStatus(QStringLiteral("Маска NIfTI загружена"));
        afterMaskChange();
        return;
    case mpr::kSaveNifti:
        if (saveMaskDialog(this, state_, prompts_)) setStatus(QStringLiteral("Маска NIfTI сохранена"));
        return;
    default:
        return;
    }
}

void MprWindow::setPreset(int index) {
    state_.mprView.windowCenter = kWindowPresets[index].center;
    state_.mprView.windowWidth = kWindowPresets[index].width;
    setStatus(text(kWindowPresets[index].nameKey));
    update();
}

void MprWindow::selectTool(MprTool tool) {
    tool_ = tool;
    drag_ = {};
    measureOn_ = true;
    setSlotPressed(mpr::kMeasureButton, true);
    setStatus(text(kToolKeys[int(tool)]));
}

void MprWindow::measureOff() {
    measureOn_ = false;
    drag_ = {};
    setSlotPressed(mpr::kMeasureButton, false);
    setStatus(text("mprMeasureOff"));
    update();
}

void MprWindow::flood(int mode) {
    const MprView& v = state_.mprView;
    const FloodRange range = mode == kFloodSoft   ? FloodRange{20, 90}
                             : mode == kFloodBone ? FloodRange{300, 3071}
                                                  : FloodRange{v.windowCenter - v.windowWidth / 2,
                                                               v.windowCenter + v.windowWidth / 2};
    lastFlood_ = mode;
    if (!maskIsBound(state_.mask, state_.volume)) return;
    const int64_t added =
        floodFill(state_.mask, state_.volume, v.cursor[0], v.cursor[1], v.cursor[2], range.lo, range.hi);
    setStatus(added == kFloodLeaked ? kLeakText
                                    : QStringLiteral("Регион: %1 вокс.").arg(qulonglong(state_.mask.count)));
    afterMaskChange();
}

void MprWindow::setRadius(int radius) {
    setBrushRadius(state_.brush, radius);
    setStatus(QStringLiteral("Радиус %1 вокс.").arg(state_.brush.brushRadius));
    update(paneArea());
}

void MprWindow::toggleBrush() {
    const bool on = !state_.brush.brushOn;
    setBrushOn(state_.brush, on);
    if (on) state_.brush.eraserOn = false;
    setStatus(on ? QStringLiteral("Кисть") : QStringLiteral("Кисть выключена"));
    update(paneArea());
}

void MprWindow::toggleEraser() {
    setEraserOn(state_.brush, !state_.brush.eraserOn);
    setStatus(state_.brush.eraserOn ? QStringLiteral("Ластик") : QStringLiteral("Кисть"));
}

void MprWindow::afterMaskChange() {
    update();
    host_.maskChanged();
}

void MprWindow::exportPng() {
    const QImage image = windowImage();
    const auto path = prompts_.savePath(
        this, {QStringLiteral("PNG (*.png)"), QStringLiteral("png"), QStringLiteral("VELDOR-MPR.png")});
    if (!path) return;
    std::string error;
    if (!writeImageFile(image, *path, ExportFormat::png, error)) {
        setStatus(saveFailureText(*path, error));
        return;
    }
    setStatus(text("exportJpeg"));
}

void MprWindow::copyToClipboard() {
    setStatus(copyImageToClipboard(windowImage()) ? text("copyClip") : clipboardFailureText());
}

void MprWindow::printWindow() {
    bool cancelled = false;
    if (prompts_.print(this, windowImage(), QStringLiteral("VELDOR MPR"), cancelled))
        setStatus(text("printLbl"));
    else if (!cancelled)
        setStatus(printFailureText());
}

void MprWindow::thresholdExport() {
    const Series* series = host_.sourceSeries();
    if (!series) {
        setStatus(QStringLiteral("Серия объёма больше не загружена — экспорт STL недоступен"));
        return;
    }
    openStlDialog(this, *series, colours_, prompts_);
}

} // namespace vel
