#pragma once
// The DICOM tags page: every element the reader listed for an image, as tag, VR and value.

#include "dicom/dicom_image.h"
#include "view/dialog_frame.h"

#include <QString>

#include <vector>

namespace vel {

struct TagRow {
    QString tag;   // "0010,0010"
    QString vr;    // at most 7 characters
    QString value; // at most 255 characters
};

// One row per entry of the image's list, in list order. Text values are shown in the dataset's
// character set; the patient name and series description, which the list holds only as a byte
// count when they are not ASCII, are shown with their stored value.
std::vector<TagRow> tagRows(const DicomImage& image);

// Column widths of the list: `tagCol` 90, "VR" 50, `valCol` 560.
inline constexpr int kTagColumnWidths[3] = {90, 50, 560};

// The page holds a list control that scrolls, selects and takes the keys itself; an absent image
// gives an empty list.
class TagsPage final : public DialogPage {
  public:
    TagsPage(std::vector<TagRow> rows, QString tagHeader, QString valueHeader)
        : rows_(std::move(rows)), tagHeader_(std::move(tagHeader)), valueHeader_(std::move(valueHeader)) {}
    // Nothing to paint under the list control attach() puts over the whole client area.
    void paint(QPainter&, QSize, int, QPoint, const ThemeColours&) override {}
    void attach(QWidget& frame, const ThemeColours& style) override;

  private:
    std::vector<TagRow> rows_;
    QString tagHeader_, valueHeader_;
};

} // namespace vel
