/*
 * A custom-painted modal dialog that edits RenderSettings in place. Every rectangle comes from the
 * layout functions, and both paintEvent and the mouse hit tests use them, so a layout change moves
 * drawing and clicking together. Slider drags map x positions linearly into each slider's range
 * and pass the value to the settings' setters. changedSettings then runs the owner's callback and
 * repaints. saved_ is a copy taken at construction: reject copies it back and reselects its
 * preset, while accept keeps the edits. Load and save ask through the prompts for a .clut file in
 * the app-data clut folder.
 */
#include "volume/ui/vr_settings_dialog.h"

#include "load/app_data.h"
#include "volume/clut_file.h"
#include "volume/ui/volume_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vel {
namespace {

// kCaption is the title bar's height, kCloseWidth the close box's width, kKnob the slider knob's
// width.
constexpr int kCaption = 39, kCloseWidth = 36, kMargin = 16, kTrackHeight = 22, kKnob = 14;
// Track tops in Slider order: step, lo, hi, alpha, bright. kMin and kMax give each slider's value
// range in the same order.
constexpr int kTrackY[VrSettingsDialog::kSliders] = {70, 206, 236, 288, 340};
constexpr float kMin[VrSettingsDialog::kSliders] = {0.5f, -1000, -1000, 0.2f, 0.4f};
constexpr float kMax[VrSettingsDialog::kSliders] = {5.0f, 2500, 2500, 2.0f, 2.0f};

// The folder "VELDOR/clut", created when missing; the dialogs start there.
std::filesystem::path clutFolder() {
    const std::filesystem::path base = ensureAppDataDir();
    // Empty when there is no app-data folder. A failure to create the subfolder is swallowed in
    // ec, and the path is returned anyway.
    if (base.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(base / "clut", ec);
    return base / "clut";
}

// `name` empty: the open dialog, starting in the folder.
FileFilter clutFilter(const char* name) {
    const std::filesystem::path folder = clutFolder();
    // With the folder present, "custom.clut" becomes <folder>/custom.clut and "" the folder
    // itself. Without it, only the bare name is used.
    const std::filesystem::path start = folder.empty() ? std::filesystem::path(name) : folder / name;
    return {fileFilterText("clutFiles", "*.clut"), QStringLiteral("clut"),
            QString::fromStdU16String(start.u16string())};
}

} // namespace

VrSettingsDialog::VrSettingsDialog(RenderSettings& settings, WindowPrompts& prompts,
                                   const ThemeColours& colours, std::function<void()> changed,
                                   QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), settings_(settings), saved_(settings),
      prompts_(prompts), colours_(colours), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("veldor_vrset"));
    setWindowTitle(textOf("vrSetTitle"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    // Centres the dialog over the parent: over a 1100 x 620 parent the offset is (290, 80), mapped
    // to screen coordinates.
    if (parent)
        move(parent->mapToGlobal(QPoint((parent->width() - kWidth) / 2, (parent->height() - kHeight) / 2)));
}

QRect VrSettingsDialog::trackRect(Slider s) const {
    return QRect(kMargin, kTrackY[s], width() - 2 * kMargin, kTrackHeight);
}
QRect VrSettingsDialog::baseButton(int k) const {
    // Seven buttons per row at a 70 px pitch, rows 32 px apart: k = 9 is column 2, row 1, giving
    // (156, 152, 64, 24).
    return QRect(16 + 70 * (k % 7), 120 + 32 * (k / 7), 64, 24);
}
// The bottom buttons share one row, 52 px above the dialog's bottom edge.
QRect VrSettingsDialog::resetButton() const { return QRect(16, height() - 52, 90, 34); }
QRect VrSettingsDialog::loadButton() const { return QRect(114, height() - 52, 110, 34); }
QRect VrSettingsDialog::saveButton() const { return QRect(232, height() - 52, 110, 34); }
QRect VrSettingsDialog::doneButton() const { return QRect(width() - 116, height() - 52, 100, 34); }
QRect VrSettingsDialog::closeBox() const { return QRect(width() - kCloseWidth, 0, kCloseWidth, kCaption); }

float VrSettingsDialog::value(Slider s) const {
    switch (s) {
    // The default case serves kBright.
    case kStep:
        return settings_.stepScale;
    case kLo:
        return settings_.custom.lo;
    case kHi:
        return settings_.custom.hi;
    case kAlpha:
        return settings_.custom.alpha;
    default:
        return settings_.custom.bright;
    }
}

void VrSettingsDialog::changedSettings() {
    if (changed_) changed_();
    update();
}

void VrSettingsDialog::setFromTrack(Slider s, int x) {
    const QRect r = trackRect(s);
    // The track's left edge maps to kMin and left + width - kKnob to kMax. At 520 px wide the span
    // is 474, so on the step slider x = 253 gives 0.5 + 4.5 x 237 / 474 = 2.75. x is not clamped
    // here, and max(1, ...) keeps the divisor positive for a track no wider than the knob.
    const float v =
        kMin[s] + (kMax[s] - kMin[s]) * float(x - r.left()) / float(std::max(1, r.width() - kKnob));
    switch (s) {
    case kStep:
        setStepScale(settings_, v);
        break;
    case kLo:
        setLo(settings_, v);
        break;
    case kHi:
        setHi(settings_, v);
        break;
    case kAlpha:
        setAlpha(settings_, v);
        break;
    default:
        setBright(settings_, v);
    }
    changedSettings();
}

void VrSettingsDialog::resetWindow() {
    // Puts the window back to the full slider range, -1000...2500 HU, with opacity and brightness
    // at 1; the quality step stays as it is.
    setLo(settings_, -1000);
    setHi(settings_, 2500);
    setAlpha(settings_, 1);
    setBright(settings_, 1);
    changedSettings();
}

void VrSettingsDialog::loadFile() {
    const auto path = prompts_.openPath(this, clutFilter(""));
    // A cancelled dialog changes nothing. A read file runs the change callback, and a failed read
    // shows a warning naming the path.
    if (!path) return;
    if (loadClut(settings_, *path)) return changedSettings();
    prompts_.message(
        this, WindowPrompts::Icon::warning, QStringLiteral("VELDOR VR"),
        formatText("clutNotRead", QString::fromStdU16String(path->u16string()).toUtf8().constData()));
}

void VrSettingsDialog::saveFile() {
    const auto path = prompts_.savePath(this, clutFilter("custom.clut"));
    // Only a chosen path that failed to save gets a warning; cancelling does nothing.
    if (path && !saveClut(*path, settings_.custom))
        prompts_.message(
            this, WindowPrompts::Icon::warning, QStringLiteral("VELDOR VR"),
            formatText("clutNotSaved", QString::fromStdU16String(path->u16string()).toUtf8().constData()));
}

void VrSettingsDialog::reject() {
    // Restores the copy, reselects its preset so the palette follows, and tells the owner
    // directly, since the dialog is closing rather than repainting.
    settings_ = saved_;
    selectPreset(settings_, saved_.preset);
    if (changed_) changed_();
    QDialog::reject();
}

void VrSettingsDialog::changeEvent(QEvent* e) {
    // The painted texts follow at the next paint; the title is kept by the window system.
    if (e->type() == QEvent::LanguageChange) setWindowTitle(textOf("vrSetTitle"));
    QDialog::changeEvent(e);
}

void VrSettingsDialog::keyPressEvent(QKeyEvent* e) {
    // Enter keeps the edits through accept; Escape restores them through reject.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return accept();
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
}

void VrSettingsDialog::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Sliders are tested first, then base buttons, then the bottom row and close box; the first
    // hit wins. The mouse is grabbed so a drag keeps following outside the dialog until release.
    for (int s = 0; s < kSliders; ++s)
        if (trackRect(Slider(s)).contains(p)) {
            dragging_ = s;
            grabMouse();
            return setFromTrack(Slider(s), p.x());
        }
    for (int k = 0; k < kBaseCount; ++k)
        if (baseButton(k).contains(p)) {
            setBase(settings_, k);
            // Picking a base moves the settings onto the custom preset, so the edited palette is
            // the one shown.
            selectPreset(settings_, kCustomPreset);
            return changedSettings();
        }
    if (resetButton().contains(p)) return resetWindow();
    if (loadButton().contains(p)) return loadFile();
    if (saveButton().contains(p)) return saveFile();
    if (doneButton().contains(p)) return accept();
    if (closeBox().contains(p)) return reject();
}

void VrSettingsDialog::mouseMoveEvent(QMouseEvent* e) {
    hover_ = e->position().toPoint();
    // During a drag each move sets the value, and changedSettings repaints. Otherwise the repaint
    // only refreshes the hover highlight.
    if (dragging_ >= 0) return setFromTrack(Slider(dragging_), hover_.x());
    update();
}

void VrSettingsDialog::mouseReleaseEvent(QMouseEvent*) {
    // Mouse release is called only when a drag had grabbed it.
    if (dragging_ >= 0) releaseMouse();
    dragging_ = -1;
}

void VrSettingsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colours_.window);
    p.fillRect(0, 0, width(), kCaption, colours_.toolbar);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(colours_.text);
    p.drawText(QRect(kMargin, 0, width() - kCloseWidth - kMargin, kCaption), Qt::AlignVCenter, windowTitle());
    if (closeBox().contains(hover_)) p.fillRect(closeBox(), colours_.hover);
    p.drawText(closeBox(), Qt::AlignCenter, QStringLiteral("✕"));

    const CustomPalette& c = settings_.custom;
    struct Label {
        int y;
        QString text, value;
    };
    // Each label row sits just above its controls: quality at 52 over the step track at 70, the
    // window at 188 over the lo and hi tracks.
    const Label labels[] = {
        {52, textOf("vrSetQuality"), formatText("vrSetStep", double(settings_.stepScale))},
        {104, textOf("vrSetBase"), {}},
        {188, textOf("vrSetWindow"), QString::asprintf("%.0f … %.0f HU", c.lo, c.hi)},
        {270, textOf("vrSetOpacity"), QString::asprintf("×%.1f", c.alpha)},
        {322, textOf("vrSetBright"), QString::asprintf("×%.1f", c.bright)},
    };
    for (const Label& l : labels) {
        p.setPen(colours_.dimText);
        p.drawText(QRect(16, l.y, 488, 18), Qt::AlignLeft | Qt::AlignVCenter, l.text);
        p.setPen(colours_.text);
        p.drawText(QRect(16, l.y, 488, 18), Qt::AlignRight | Qt::AlignVCenter, l.value);
    }
    for (int s = 0; s < kSliders; ++s) {
        const QRect r = trackRect(Slider(s));
        // The inverse of setFromTrack: a value at kMin puts the knob at the track's left edge, and
        // one at kMax puts it kKnob short of the right edge.
        const int knobX =
            r.left() + int((value(Slider(s)) - kMin[s]) / (kMax[s] - kMin[s]) * float(r.width() - kKnob));
        p.fillRect(r, r.contains(hover_) ? colours_.hover : colours_.face);
        // The accent bar fills the track from its left edge up to the knob.
        p.fillRect(QRect(r.left(), r.top(), knobX - r.left(), r.height()), colours_.accent);
        p.fillRect(QRect(knobX, r.top(), kKnob, r.height()), colours_.text);
    }
    auto button = [&](const QRect& r, const QString& text, bool selected) {
        p.setPen(colours_.border);
        // A selected button keeps the accent colour even under the mouse.
        p.setBrush(selected ? colours_.accent : r.contains(hover_) ? colours_.hover : colours_.face);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(selected ? colours_.onAccent : colours_.text);
        p.drawText(r, Qt::AlignCenter, text);
    };
    for (int k = 0; k < kBaseCount; ++k)
        button(baseButton(k), QString::fromUtf8(baseShortName(k)), k == settings_.custom.base);
    button(resetButton(), textOf("vrSetReset"), false);
    button(loadButton(), textOf("vrSetLoad"), false);
    button(saveButton(), textOf("vrSetSave"), false);
    // Done is always drawn in the accent colour.
    button(doneButton(), textOf("vrSetDone"), true);
}

} // namespace vel
