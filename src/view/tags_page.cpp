/*
 * Turns an image's tag list into display rows and shows them in a tree control. tagRows formats
 * each entry, converts text through the dataset's character set, and cuts VR and value to 7 and
 * 255 characters. attach then builds the control over the dialog frame from the rows the page was
 * constructed with.
 */
#include "view/tags_page.h"

#include "dicom/charset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include <cstring>

namespace vel {

namespace {

constexpr int kMaxVrChars = 7;
constexpr int kMaxValueChars = 255;
constexpr int kListMargin = 12;
constexpr int kListTop = 48;

// The reader's text for a value it judged not to be text: "< N bytes >".
bool isByteCount(const char* text) {
    // A byte count needs at least 9 characters: the 2 of "< " and the 7 of "bytes >".
    const size_t n = std::strlen(text);
    return n >= 9 && std::strncmp(text, "< ", 2) == 0 && std::strcmp(text + n - 7, "bytes >") == 0;
}

QString trimmedUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed();
}

QString valueText(const DicomImage& image, const TagEntry& e) {
    const std::string* stored = nullptr;
    // Only the patient name (0010,0010) and the series description (0008,103E) have a stored copy
    // to fall back on.
    if (e.group == 0x0010 && e.element == 0x0010) stored = &image.patientName;
    if (e.group == 0x0008 && e.element == 0x103E) stored = &image.seriesDescription;
    // The stored value replaces the list text only when the list gave a byte count and the copy is
    // not empty. Otherwise the list text is converted as it is.
    if (stored && !stored->empty() && isByteCount(e.text))
        return trimmedUtf8(dicomTextToUtf8(*stored, image.specificCharacterSet));
    return QString::fromUtf8(dicomTextToUtf8(e.text, image.specificCharacterSet));
}

// Esc belongs to the dialog even while the list has the focus.
class TagList final : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            // An ignored key event goes on to the parent widget, so Escape reaches the dialog.
            e->ignore();
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }
};

} // namespace

std::vector<TagRow> tagRows(const DicomImage& image) {
    std::vector<TagRow> rows;
    rows.reserve(image.tags.size());
    for (const TagEntry& e : image.tags) {
        TagRow r;
        // The tag is two groups of four zero-padded hex digits in upper case. For example, group
        // 0x8 and element 0x103e give "0008,103E".
        r.tag = QStringLiteral("%1,%2")
                    .arg(e.group, 4, 16, QLatin1Char('0'))
                    .arg(e.element, 4, 16, QLatin1Char('0'))
                    .toUpper();
        r.vr = QString::fromUtf8(e.vr).left(kMaxVrChars);
        r.value = valueText(image, e).left(kMaxValueChars);
        rows.push_back(std::move(r));
    }
    return rows;
}

void TagsPage::attach(QWidget& frame, const ThemeColours& style) {
    auto* list = new TagList(&frame);
    list->setObjectName(QStringLiteral("tagList"));
    list->setGeometry(kListMargin, kListTop, frame.width() - 2 * kListMargin, frame.height() - kListTop - 12);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // Sorting stays off so the rows keep the reader's order.
    list->setSortingEnabled(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    list->setFont(dialogBodyFont());
    list->header()->setFont(dialogBodyFont());
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(false);
    QPalette pal = list->palette();
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::Window, QPalette::AlternateBase, QPalette::Button})
        pal.setColor(role, style.panel);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, style.text);
    list->setPalette(pal);
    list->setHeaderLabels({tagHeader_, QStringLiteral("VR"), valueHeader_});
    for (int c = 0; c < 3; ++c) list->setColumnWidth(c, kTagColumnWidths[c]);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows_.size()));
    // Once added, the items belong to the list, and the list itself belongs to the frame it is
    // parented to.
    for (const TagRow& r : rows_) items.push_back(new QTreeWidgetItem(QStringList{r.tag, r.vr, r.value}));
    list->addTopLevelItems(items);
    // Focus goes to the list so that arrow keys scroll and select at once.
    list->setFocus();
}

} // namespace vel
