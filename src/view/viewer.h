#pragma once
// The viewer's state: the series list, the panes and view, the display switches and what mirrors
// the series list (thumbnails). One instance, owned by the main window, user-interface thread only.

#include "dicom/series.h"
#include "dicom/series_assembly.h"
#include "view/measure_editor.h"
#include "view/panes.h"
#include "volume/reformat_cursor.h"

#include <QImage>

#include <vector>

namespace vel {

struct DisplaySwitches {
    bool cornerTexts = true;
    bool anonymised = true;
    bool annotations = true;
    bool measurementsHidden = false;
    bool crossReference = false;
};

// A series being dragged from the series panel; the pointer in viewport coordinates.
struct SeriesDrag {
    bool active = false;
    int32_t series = -1;
    int x = 0, y = 0;
};

struct Viewer {
    SeriesList series;
    ViewState view;
    DisplaySwitches switches;
    SeriesSortSettings sort;
    SeriesDrag drag;
    Cursor3d cursor3d; // the point the cross-reference lines mark
    MeasureEditor measures;
    std::vector<std::vector<QImage>> thumbnails; // per series, per image
};

// Thumbnails for every image of the list, replacing the old ones.
void makeThumbnails(Viewer& v);
// Thumbnails of series appended since the last call (derived series).
void makeMissingThumbnails(Viewer& v);
void reorderThumbnails(Viewer& v, const std::vector<int32_t>& newOrder);
// The middle image's thumbnail of a series; null when none.
const QImage* seriesThumbnail(const Viewer& v, int32_t series);

// Series label of the panel and the drag feedback: the name (or "Серия N") and the image count.
std::string seriesLabel(const Viewer& v, int32_t series);
// Patient card: name (or "ANONYMIZED") and "modality · ID ————"; both empty without series.
void patientLabel(const Viewer& v, std::string& name, std::string& subline);
std::string studyLabel(const Viewer& v);
// "modality · columns×rows · кадр f/n" of the active pane; empty when it shows no series.
std::string frameLabel(const Viewer& v);

} // namespace vel
