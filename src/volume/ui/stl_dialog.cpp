/*
 * Runs a frameless modal dialog that exports a series as a binary STL surface at a Hounsfield
 * threshold. openStlDialog first requires at least two slices of one size, then runs StlDialog
 * with exec. The dialog paints its caption, close box, four preset buttons and its Go and Cancel
 * buttons from fixed rectangles. It hit-tests hover and clicks against the same rectangles, and a
 * line edit holds the typed threshold. exportNow reads the threshold, asks for a path, builds a
 * grid, extracts a closed surface, writes it and reports the triangle count; fail clears the
 * status line before each error box.
 */
#include "volume/ui/stl_dialog.h"

#include "volume/stl_grid.h"
#include "volume/stl_surface.h"
#include "volume/stl_threshold.h"
#include "volume/stl_writer.h"
#include "volume/ui/volume_text.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace vel {
namespace {

const QString kTitle = QStringLiteral("VELDOR STL");
// Pixel sizes for the caption height, the close box side and the side margin. The hard-coded
// rectangles below assume these together with kWidth 400 and kHeight 264.
constexpr int kCaption = 40, kCloseBox = 36, kMargin = 24;
constexpr const char* kPresetKeys[4] = {"stlBone", "stlSoft", "stlLung", "stlAir"};
// This limit is applied twice, by setMaxLength and by threshold(), so text set from code is also
// cut before parsing.
constexpr int kMaxTypedChars = 31;

QFont uiFont(int pixels, int weight) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Fewer than two images fails at once. Otherwise every image must share the first one's rows and
// columns.
bool sameSizedSlices(const Series& series) {
    if (series.images.size() < 2) return false;
    const DicomImage& first = series.images.front();
    for (const DicomImage& im : series.images)
        if (im.rows != first.rows || im.columns != first.columns) return false;
    return true;
}

} // namespace

StlDialog::StlDialog(QWidget* owner, const Series& series, const ThemeColours& colours,
                     WindowPrompts& prompts)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint), series_(series), colours_(colours),
      prompts_(prompts) {
    setObjectName(QStringLiteral("veldor_stl"));
    setWindowTitle(textOf("stl"));
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    // The edit is a child of the dialog. At x 230, y 150 it sits beside the "stlTh" label, which
    // is painted over x 24–224 and y 154–172.
    edit_ = new QLineEdit(QStringLiteral("300"), this);
    edit_->setGeometry(230, 150, 114, 26);
    edit_->setMaxLength(kMaxTypedChars);
    edit_->setFont(uiFont(14, QFont::Normal));
    edit_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; }")
                             .arg(colours_.text.name(), colours_.face.name(), colours_.border.name()));
    // Pressing Return in the edit runs the same export as clicking Go.
    connect(edit_, &QLineEdit::returnPressed, this, &StlDialog::exportNow);
    // The dialog is centred on the owner only when an owner is given.
    if (owner) move(owner->geometry().center() - rect().center());
}

void StlDialog::choosePreset(int index) {
    // The index is clamped to 0–3, so 7 selects the last preset. The edit then shows that preset's
    // value, which threshold() reads back.
    preset_ = std::clamp(index, 0, 3);
    edit_->setText(QString::number(kStlPresetHu[size_t(preset_)]));
    update();
}

float StlDialog::threshold() const {
    // Parsing is left to stlThreshold, which receives the cut text and the preset index.
    return stlThreshold(edit_->text().left(kMaxTypedChars).toStdString(), preset_);
}

QRect StlDialog::presetRect(int index) const {
    // Lays the presets out as two by two. h = (400 − 58) / 2 = 171, so even indices span x 24–194
    // and odd ones x 205–375. The rows start at y 74 and y 112, each 30 pixels tall.
    const int h = (width() - 58) / 2;
    const int x = index % 2 == 0 ? kMargin : 34 + h;
    const int right = index % 2 == 0 ? kMargin + h : width() - kMargin;
    const int y = index < 2 ? 74 : 112;
    return QRect(QPoint(x, y), QPoint(right - 1, y + 29));
}

// Go and Cancel are 34 pixels tall and end 15 pixels above the bottom. With height 264 that is y
// 216–249.
QRect StlDialog::goRect() const { return QRect(QPoint(24, height() - 48), QPoint(147, height() - 15)); }
QRect StlDialog::cancelRect() const { return QRect(QPoint(160, height() - 48), QPoint(283, height() - 15)); }
QRect StlDialog::closeRect() const { return QRect(width() - kCloseBox, 0, kCloseBox, kCloseBox); }

void StlDialog::paintButton(QPainter& p, const QRect& r, const QString& label, bool selected,
                            bool hot) const {
    p.setPen(selected ? colours_.accent : colours_.border);
    p.setBrush(selected ? colours_.accent : hot ? colours_.hover : colours_.face);
    // The half-pixel inset puts the 1-pixel antialiased border on pixel centres, keeping it sharp.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(selected ? colours_.onAccent : colours_.text);
    p.drawText(r, Qt::AlignCenter, label);
}

void StlDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colours_.window);
    p.setPen(colours_.border);
    p.setBrush(Qt::NoBrush);
    // The right and bottom are shrunk by 1 because a drawn rectangle's outline extends one pixel
    // past its size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(1, 1, width() - 2, kCaption - 1), colours_.toolbar);
    p.drawLine(1, kCaption, width() - 2, kCaption);
    p.setFont(uiFont(15, QFont::DemiBold));
    p.setPen(colours_.text);
    p.drawText(QRect(kMargin, 0, width() - 2 * kMargin, kCaption), Qt::AlignVCenter | Qt::AlignLeft,
               textOf("stl"));
    p.setFont(uiFont(16, QFont::Normal));
    p.setPen(closeRect().contains(hover_) ? colours_.text : colours_.dimText);
    p.drawText(closeRect(), Qt::AlignCenter, QStringLiteral("✕"));
    p.setFont(uiFont(12, QFont::Bold));
    p.setPen(colours_.accent);
    p.drawText(QRect(QPoint(kMargin, 50), QPoint(width() - kMargin, 68)), Qt::AlignVCenter | Qt::AlignLeft,
               textOf("stlThH"));
    p.setFont(uiFont(13, QFont::Normal));
    for (int i = 0; i < 4; ++i)
        paintButton(p, presetRect(i), textOf(kPresetKeys[i]), i == preset_, presetRect(i).contains(hover_));
    p.setFont(uiFont(14, QFont::Normal));
    p.setPen(colours_.dimText);
    p.drawText(QRect(QPoint(kMargin, 154), QPoint(224, 172)), Qt::AlignVCenter | Qt::AlignLeft,
               textOf("stlTh"));
    // status_ holds text only while an export is running; fail clears it.
    if (!status_.isEmpty()) {
        p.setFont(uiFont(12, QFont::Normal));
        p.setPen(colours_.accent);
        p.drawText(QRect(QPoint(kMargin, 186), QPoint(width() - kMargin, 206)),
                   Qt::AlignVCenter | Qt::AlignLeft, status_);
    }
    p.setFont(uiFont(13, QFont::Normal));
    paintButton(p, goRect(), textOf("stlGo"), true, goRect().contains(hover_));
    paintButton(p, cancelRect(), textOf("cancel"), false, cancelRect().contains(hover_));
}

void StlDialog::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking is enabled in the constructor, so hover updates arrive without a button held.
    hover_ = e->position().toPoint();
    update();
}

void StlDialog::leaveEvent(QEvent*) {
    // (-1,-1) lies outside every rectangle, so nothing stays highlighted after the pointer leaves.
    hover_ = {-1, -1};
    update();
}

void StlDialog::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() != Qt::LeftButton) return;
    // The close box and Cancel both reject. Presets are tested last, after Go.
    if (closeRect().contains(pos) || cancelRect().contains(pos)) {
        reject();
        return;
    }
    if (goRect().contains(pos)) {
        exportNow();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (presetRect(i).contains(pos)) choosePreset(i);
}

void StlDialog::fail(WindowPrompts::Icon icon, const QString& message) {
    // The status line is cleared and a repaint queued before the modal message box opens.
    status_.clear();
    update();
    prompts_.message(this, icon, kTitle, message);
}

void StlDialog::exportNow() {
    // The threshold is read before the save dialog. A cancelled save dialog returns with nothing
    // shown.
    const float hu = threshold();
    const auto path =
        prompts_.savePath(this, {QStringLiteral("STL (*.stl);;*.* (*.*)"), QStringLiteral("stl"), {}});
    if (!path) return;
    status_ = textOf("stlGo");
    // repaint() paints at once, so the status shows while the blocking work below runs.
    repaint();
    std::vector<StlVertex> vertices;
    {
        const std::optional<StlGrid> grid = buildStlGrid(series_);
        // fail returns void, so `return fail(...)` both reports the error and leaves the method.
        if (!grid) return fail(WindowPrompts::Icon::warning, textOf("stlNoVolume"));
        vertices.reserve(kVertexReserve);
        extractClosedSurface(*grid, hu, kStlOutsideHu, vertices);
    }
    if (vertices.empty()) return fail(WindowPrompts::Icon::warning, textOf("stlEmptyIso"));
    uint32_t triangles = 0;
    if (!writeBinaryStl(*path, vertices, triangles))
        return fail(WindowPrompts::Icon::error, textOf("stlFail2"));
    prompts_.message(
        this, WindowPrompts::Icon::information, kTitle,
        formatText("stlDone", triangles, QString::fromStdU16String(path->u16string()).toUtf8().constData()));
    // The dialog closes only after a successful write.
    accept();
}

void openStlDialog(QWidget* owner, const Series& series, const ThemeColours& colours,
                   WindowPrompts& prompts) {
    if (!sameSizedSlices(series)) {
        prompts.message(owner, WindowPrompts::Icon::warning, kTitle, textOf("stlFewSlices"));
        return;
    }
    // The dialog lives on the stack, and exec() blocks until it is accepted or rejected.
    StlDialog dialog(owner, series, colours, prompts);
    dialog.exec();
}

} // namespace vel
