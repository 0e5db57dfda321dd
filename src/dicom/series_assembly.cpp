#include "dicom/series_assembly.h"
#include "dicom/charset.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <string_view>

namespace vel {

namespace {

void orderImages(Series& s) {
    std::stable_sort(s.images.begin(), s.images.end(), [](const DicomImage& a, const DicomImage& b) {
        if (a.instanceNumber != b.instanceNumber) return a.instanceNumber < b.instanceNumber;
        return a.positionKey < b.positionKey;
    });
}

// One code point of valid UTF-8 at s[i] (no overlong forms, surrogates or values past U+10FFFF);
// its byte count, or 0 when the bytes there are not valid UTF-8.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b = [&](size_t k) { return uint8_t(s[i + k]); };
    const uint8_t lead = b(0);
    size_t n = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2, min = 0x80, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3, min = 0x800, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4, min = 0x10000, cp = lead & 0x07;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The path as UTF-16 code units. A byte of a path that is not valid UTF-8 (file names are bytes on
// POSIX systems) becomes the lone surrogate U+DC80-U+DCFF, so that every path has a place in the order.
std::u16string utf16Units(const std::filesystem::path& path) {
    if constexpr (sizeof(std::filesystem::path::value_type) == 2) {
        const auto& native = path.native();
        return std::u16string(native.begin(), native.end());
    } else {
        const std::string_view s(reinterpret_cast<const char*>(path.c_str()));
        std::u16string out;
        out.reserve(s.size());
        for (size_t i = 0; i < s.size();) {
            char32_t cp = uint8_t(s[i]);
            const size_t n = cp < 0x80 ? 1 : decodeUtf8(s, i, cp);
            if (n == 0) {
                out.push_back(char16_t(0xDC00 + uint8_t(s[i++])));
                continue;
            }
            i += n;
            if (cp < 0x10000) {
                out.push_back(char16_t(cp));
            } else {
                out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
        return out;
    }
}

// Paths compare as their UTF-16 code units, shorter first among equal prefixes.
bool pathLess(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::u16string x = utf16Units(a), y = utf16Units(b);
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

} // namespace

int32_t largestSeries(const SeriesList& list) {
    int32_t best = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (best < 0 || list[i].images.size() > list[size_t(best)].images.size()) best = int32_t(i);
    return best;
}

namespace {

std::string numberedName(const char* format, size_t number) {
    char text[128];
    std::snprintf(text, sizeof text, format, int(number));
    return text;
}

} // namespace

SeriesList assembleSeries(std::vector<DicomImage> images, const char* unnamedFormat) {
    SeriesList list;
    std::map<std::string, size_t> indexOfUid;
    for (DicomImage& image : images) {
        auto [it, added] = indexOfUid.try_emplace(image.seriesUid, list.size());
        if (added) {
            Series& s = list.emplace_back();
            // Names are shown as UTF-8, so the description is converted from its character set here.
            s.name = !image.seriesDescription.empty()
                         ? dicomTextToUtf8(image.seriesDescription, image.specificCharacterSet)
                         : numberedName(unnamedFormat, list.size());
        }
        list[it->second].images.push_back(std::move(image));
    }
    for (Series& s : list) orderImages(s);
    return list;
}

std::vector<int32_t> resortSeries(SeriesList& list, const SeriesSortSettings& settings) {
    if (list.size() < 2) return {};
    const std::vector<int32_t> order = sortedOrder(list, settings);
    SeriesList sorted;
    sorted.reserve(list.size());
    for (int32_t old : order) sorted.push_back(std::move(list[size_t(old)]));
    list = std::move(sorted);
    return order;
}

} // namespace vel
