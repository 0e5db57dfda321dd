/*
 * Derives what the series panel, status bar and drag feedback show from a Viewer: thumbnails kept
 * in step with the series list, and the series, patient, study and frame labels. The labels read
 * the active pane's series, and only the patient card falls back to the first series. Names are
 * cut to a count of UTF-16 units before they are formatted through lookupText strings.
 */
#include "view/viewer.h"

#include "dicom/charset.h"
#include "load/log.h"
#include "load/text_table.h"
#include "view/thumbnail.h"

#include <cstdio>

namespace vel {

namespace {

constexpr size_t kLabelUnits = 95;
constexpr size_t kStudyUnits = 127;

std::string trimmed(const std::string& raw) {
    // DICOM pads text with spaces or NULs, so only trailing ones are dropped; a value that is all
    // padding gives an empty string.
    size_t end = raw.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos ? std::string() : raw.substr(0, end + 1);
}

int32_t activeOrFirstSeries(const Viewer& v) {
    int32_t s = paneSeriesIndex(v.view, v.series, v.view.activePane);
    return s >= 0 ? s : (v.series.empty() ? -1 : 0);
}

} // namespace

void syncThumbnails(Viewer& v) {
    // Building a fresh map drops entries for series no longer listed. Existing thumbnails are
    // moved over rather than remade.
    std::map<uint32_t, QImage> kept;
    for (const Series& s : v.series) {
        auto old = v.thumbnails.find(s.id);
        if (old != v.thumbnails.end())
            kept.emplace(s.id, std::move(old->second));
        else if (!s.images.empty())
            kept.emplace(s.id, makeThumbnail(s.images[s.images.size() / 2]));
    }
    v.thumbnails = std::move(kept);
}

const QImage* seriesThumbnail(const Viewer& v, int32_t series) {
    if (series < 0 || size_t(series) >= v.series.size()) return nullptr;
    const auto it = v.thumbnails.find(v.series[size_t(series)].id);
    // An undrawable image leaves a null QImage in the map, which is reported here as none.
    if (it == v.thumbnails.end() || it->second.isNull()) return nullptr;
    return &it->second;
}

std::string seriesLabel(const Viewer& v, int32_t series) {
    if (series < 0 || size_t(series) >= v.series.size()) return {};
    const Series& s = v.series[size_t(series)];
    std::string name(cutToUtf16Units(s.name, kLabelUnits));
    char text[256];
    if (name.empty()) {
        // The fallback number counts from 1.
        std::snprintf(text, sizeof text, lookupText("seriesNumbered"), int(series + 1));
        name = text;
    }
    std::snprintf(text, sizeof text, lookupText("seriesFrames"), name.c_str(), s.images.size());
    return text;
}

void patientLabel(const Viewer& v, std::string& name, std::string& subline) {
    name.clear();
    subline.clear();
    int32_t s = activeOrFirstSeries(v);
    if (s < 0 || v.series[size_t(s)].images.empty()) return;
    const DicomImage& img = v.series[size_t(s)].images[0];
    name = trimmed(dicomTextToUtf8(img.patientName, img.specificCharacterSet));
    // The anonymised switch hides the name even when one is present.
    if (v.switches.anonymised || name.empty()) name = "ANONYMIZED";
    subline = trimmed(img.modality) + " · ID ————";
}

std::string studyLabel(const Viewer& v) {
    int32_t s = paneSeriesIndex(v.view, v.series, v.view.activePane);
    if (s < 0) return {};
    std::string name(cutToUtf16Units(v.series[size_t(s)].name, kStudyUnits));
    if (!name.empty()) return name;
    char count[64];
    std::snprintf(count, sizeof count, lookupText("seriesCount"), v.series.size());
    return trimmed(v.series[size_t(s)].images[0].modality) + " · " + count;
}

std::string frameLabel(const Viewer& v) {
    const DicomImage* img = paneImage(v.view, v.series, v.view.activePane);
    if (!img) return {};
    int32_t s = v.view.paneSeries[size_t(v.view.activePane)];
    char buf[160];
    std::snprintf(buf, sizeof buf, lookupText("frameStatus"), trimmed(img->modality).c_str(), img->columns,
                  img->rows, effectiveFrame(v.view, v.series, v.view.activePane) + 1,
                  v.series[size_t(s)].images.size());
    return buf;
}

} // namespace vel
