#pragma once
// The viewer's state: the series list, the panes and view, the display switches and what mirrors
// the series list (thumbnails, by series id). One instance, in the application state,
// user-interface thread only. The list itself changes only through series_changes.h.

#include "dicom/series.h"
#include "dicom/series_assembly.h"
#include "view/background_reformats.h"
#include "view/measure_editor.h"
#include "view/panes.h"
#include "volume/reformat_cursor.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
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
    std::map<uint32_t, QImage> thumbnails; // by series id: the middle image's, as the card shows it
    uint32_t nextSeriesId = 1;             // the id the next listed series gets
    // The reformats after a load, built off the user-interface thread; installed by the window that
    // shows the viewer (their arrival repaints it). Null where there is none: built at once. Declared
    // after `series` so that it stops its worker before the series it reads go.
    std::unique_ptr<BackgroundReformats> reformatBuild;
    // Called before a load's new list replaces this one and its pixels go: whoever reads them on
    // another thread (the 3D windows' builds) is done first.
    std::vector<std::function<void()>> beforePixelsGo;
};

// Thumbnails follow the list by series id: made for every series that has none, dropped for series
// that left the list. Only the image a card shows gets one.
void syncThumbnails(Viewer& v);
// The middle image's thumbnail of a series (by list index); null when none.
const QImage* seriesThumbnail(const Viewer& v, int32_t series);

// Series label of the panel and the drag feedback: the name (or "Серия N") and the image count.
std::string seriesLabel(const Viewer& v, int32_t series);
// Patient card: name (or "ANONYMIZED") and "modality · ID ————"; both empty without series.
void patientLabel(const Viewer& v, std::string& name, std::string& subline);
std::string studyLabel(const Viewer& v);
// "modality · columns×rows · кадр f/n" of the active pane; empty when it shows no series.
std::string frameLabel(const Viewer& v);

} // namespace vel
