#include "dicom/series_assembly.h"
#include "dicom/charset.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>

namespace vel {

namespace {

void orderImages(Series& s) {
    std::stable_sort(s.images.begin(), s.images.end(), [](const DicomImage& a, const DicomImage& b) {
        if (a.instanceNumber != b.instanceNumber) return a.instanceNumber < b.instanceNumber;
        return a.positionKey < b.positionKey;
    });
}

// Paths compare as their UTF-16 code units, shorter first among equal prefixes.
bool pathLess(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::u16string x = a.u16string(), y = b.u16string();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The permutation newOrder[newIndex] = oldIndex that sorts the list by its first images' keys.
std::vector<int32_t> sortedOrder(const SeriesList& list, const SeriesSortSettings& settings) {
    static const DicomImage kEmpty;
    const auto first = [&](int32_t i) -> const DicomImage& {
        const auto& images = list[size_t(i)].images;
        return images.empty() ? kEmpty : images.front();
    };
    const auto key = [&](int32_t i) -> int32_t {
        const DicomImage& im = first(i);
        switch (settings.key) {
        case SeriesSortKey::SpatialPosition:
            return im.positionKey;
        case SeriesSortKey::AcquisitionTime:
            return im.acquisitionTime;
        default:
            return im.instanceNumber;
        }
    };
    const auto less = [&](int32_t a, int32_t b) {
        if (settings.key == SeriesSortKey::FileName)
            return settings.ascending ? pathLess(first(a).filePath, first(b).filePath)
                                      : pathLess(first(b).filePath, first(a).filePath);
        return settings.ascending ? key(a) < key(b) : key(a) > key(b);
    };
    std::vector<int32_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

template <typename F, typename... A> void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

} // namespace

int32_t largestSeries(const SeriesList& list) {
    int32_t best = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (best < 0 || list[i].images.size() > list[size_t(best)].images.size()) best = int32_t(i);
    return best;
}

void assembleSeries(SeriesList& list, std::vector<DicomImage> images, const SeriesHooks& hooks) {
    call(hooks.hidePatientData);
    call(hooks.releaseDisplayResources);
    list.clear();

    std::map<std::string, size_t> indexOfUid;
    for (DicomImage& image : images) {
        auto [it, added] = indexOfUid.try_emplace(image.seriesUid, list.size());
        if (added) {
            Series& s = list.emplace_back();
            // Names are shown as UTF-8, so the description is converted from its character set here.
            s.name = !image.seriesDescription.empty()
                         ? dicomTextToUtf8(image.seriesDescription, image.specificCharacterSet)
                         : "Серия " + std::to_string(list.size());
        }
        list[it->second].images.push_back(std::move(image));
    }
    size_t imageCount = 0;
    for (Series& s : list) {
        orderImages(s);
        imageCount += s.images.size();
    }

    call(hooks.createDisplayResources, list);
    call(hooks.resetCurrent, list);
    call(hooks.assembled, imageCount, list.size());
    const int32_t largest = largestSeries(list);
    if (largest >= 0) {
        call(hooks.showInActivePane, largest);
        call(hooks.buildReformats, largest);
    }
    call(hooks.refresh);
}

bool resortSeries(SeriesList& list, const SeriesSortSettings& settings, const SeriesHooks& hooks) {
    if (list.size() < 2) return false;
    const std::vector<int32_t> order = sortedOrder(list, settings);
    std::vector<int32_t> oldToNew(list.size());
    for (size_t n = 0; n < order.size(); ++n) oldToNew[size_t(order[n])] = int32_t(n);

    SeriesList sorted;
    sorted.reserve(list.size());
    for (int32_t old : order) sorted.push_back(std::move(list[size_t(old)]));
    for (Series& s : sorted) s.sourceIndex = remapSeriesIndex(s.sourceIndex, oldToNew);
    list = std::move(sorted);

    call(hooks.reorderDisplayResources, order);
    call(hooks.remapSeriesIndices, oldToNew);
    call(hooks.refresh);
    return true;
}

} // namespace vel
