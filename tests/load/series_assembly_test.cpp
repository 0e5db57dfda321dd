/*
 * Checks how loaded images become series and how series lists are reordered. assembleSeries groups
 * images by series UID in order of first appearance, sorts each series' images, and names each
 * series from its description or from a numbered pattern. largestSeries picks the series with the
 * most images. resortSeries reorders a list by a chosen key and returns, for each new position,
 * the old index now there; it keeps ids, so seriesIndexOf and remapSeriesIndex can follow series
 * across the move. Small helpers build images and series with only the fields a case needs, and
 * flatten results for one-line comparisons.
 */
#include "dicom/series_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an image with only the fields that grouping, naming and ordering read; everything else
// keeps its default, so an omitted description leaves the series to the numbered name.
vel::DicomImage image(std::string uid, int32_t instance, std::string description = {}, int32_t position = 0) {
    vel::DicomImage im;
    im.seriesUid = std::move(uid);
    im.instanceNumber = instance;
    im.seriesDescription = std::move(description);
    im.positionKey = position;
    return im;
}

// Instance numbers in the order the series holds its images, for comparing sort results.
std::vector<int32_t> instances(const vel::Series& s) {
    std::vector<int32_t> out;
    for (const auto& im : s.images) out.push_back(im.instanceNumber);
    return out;
}

std::vector<std::string> names(const vel::SeriesList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.name);
    return out;
}

// Assigning over a list that already holds three series shows that tests see only the fresh
// result. The name pattern numbers a series by its 1-based place in the list, so the second series
// becomes "Серия 2".
vel::SeriesList assemble(std::vector<vel::DicomImage> images) {
    vel::SeriesList list(3); // an old list that must go
    list = vel::assembleSeries(std::move(images), "Серия %d");
    return list;
}

} // namespace

TEST(SeriesAssembly, GroupsByUidInOrderOfFirstOccurrence) {
    std::vector<vel::DicomImage> in;
    in.push_back(image("B", 2, "Bee"));
    in.push_back(image("A", 1));
    in.push_back(image("B", 1));
    in.push_back(image("A", 2));
    // B appears first, so it takes index 0 even though A's images are interleaved. B is named
    // "Bee" although its image with instance 1, which sorts first, has no description. A has no
    // description at all and gets the pattern with its position, 2.
    const vel::SeriesList list = assemble(std::move(in));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Bee", "Серия 2"}));
    EXPECT_EQ(instances(list[0]), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(instances(list[1]), (std::vector<int32_t>{1, 2}));
    // Assembled series have source id 0 and are not marked reformatted.
    EXPECT_EQ(list[0].sourceId, 0u);
    EXPECT_FALSE(list[0].reformatted);
}

TEST(SeriesAssembly, EmptyUidIsASeriesOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> uids;
        size_t series;
    };
    // Images with an empty UID group together rather than one series per image. UIDs compare byte
    // for byte, so a trailing NUL makes a separate series.
    const Case cases[] = {
        {"without and with", {"", "1.2"}, 2},
        {"two without", {"", ""}, 1},
        {"padding counts", {"1.2", std::string("1.2") + '\0'}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vel::DicomImage> in;
        for (const auto& u : c.uids) in.push_back(image(u, 1));
        EXPECT_EQ(assemble(std::move(in)).size(), c.series);
    }
}

TEST(SeriesAssembly, NamesAndOrdersImages) {
    std::vector<vel::DicomImage> in;
    in.push_back(image("X", 10));
    in.push_back(image("Y", 1, "Chest"));
    in.push_back(image("X", 2));
    in.push_back(image("Z", 5, {}, 30));
    in.push_back(image("X", 1));
    in.push_back(image("Z", 5, {}, -10));
    const vel::SeriesList list = assemble(std::move(in));
    // X's instances 10, 2, 1 come back as 1, 2, 10, which is numeric order; text order would give
    // 1, 10, 2.
    EXPECT_EQ(names(list), (std::vector<std::string>{"Серия 1", "Chest", "Серия 3"}));
    EXPECT_EQ(instances(list[0]), (std::vector<int32_t>{1, 2, 10}));
    // Z's two images share instance 5, so positionKey decides between them: -10 sorts before 30.
    EXPECT_EQ(list[2].images[0].positionKey, -10);
}

TEST(SeriesAssembly, NamesAreTheDescriptionInItsCharacterSet) {
    struct Case {
        const char* name;
        std::string description;
        std::string characterSet;
        std::string expected;
    };
    // Descriptions are converted to UTF-8 using the image's specific character set. With no set
    // named, bytes that are already UTF-8 pass through unchanged.
    const Case cases[] = {
        {"Latin-1", "K\xF6rper", "ISO_IR 100", "K\xC3\xB6rper"},
        {"Cyrillic", "\xB3\xDE\xDB\xDE\xD2\xD0", "ISO_IR 144",
         "\xD0\x93\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0"},
        {"UTF-8 without a set", "\xD0\x93\xD1\x80\xD1\x83\xD0\xB4\xD1\x8C", "",
         "\xD0\x93\xD1\x80\xD1\x83\xD0\xB4\xD1\x8C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vel::DicomImage> in;
        in.push_back(image("1.2", 1, c.description));
        // The set is attached after image() because that helper leaves it empty.
        in.back().specificCharacterSet = c.characterSet;
        EXPECT_EQ(names(assemble(std::move(in))), std::vector<std::string>{c.expected});
    }
}

TEST(SeriesAssembly, LargestSeriesIsTheFirstAmongEquals) {
    struct Case {
        const char* name;
        std::vector<std::string> uids;
        int32_t largest;
    };
    // In the first case B has two images against A's one, so the answer is index 1. In the second
    // case both have two, and the earlier series, A at index 0, wins.
    const Case cases[] = {
        {"largest is not first", {"A", "B", "B"}, 1},
        {"ties take the earlier", {"A", "B", "B", "A"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vel::DicomImage> in;
        for (const auto& u : c.uids) in.push_back(image(u, 1));
        const vel::SeriesList list = assemble(std::move(in));
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(vel::largestSeries(list), c.largest);
    }
    // An empty list has no largest series and gives -1.
    EXPECT_EQ(vel::largestSeries({}), -1);
}

namespace {

// Series whose first images carry these instance numbers and paths; named by their letter.
vel::SeriesList listOf(const std::vector<std::pair<int32_t, std::string>>& keys) {
    // Every image shares UID "u". The series are built directly rather than assembled, so each key
    // pair forms its own series.
    vel::SeriesList list;
    char letter = 'a';
    for (const auto& [instance, path] : keys) {
        vel::Series& s = list.emplace_back();
        s.name = std::string(1, letter++);
        s.images.push_back(image("u", instance));
        s.images.back().filePath = path;
    }
    return list;
}

std::string order(const vel::SeriesList& list) {
    std::string out;
    for (const auto& s : list) out += s.name;
    return out;
}

} // namespace

// Ties keep their original order in both directions, so descending is not the reverse of
// ascending. a and c both hold 5 and stay a before c, which gives "bdac" ascending and "acdb"
// descending. By file name the empty path sorts first: "", "/a", "/ab", "/z" gives "acdb". No
// acquisition times are set, so every series ties and "abcd" stays.
TEST(SeriesSort, OrdersByKeyAndKeepsTiesInBothDirections) {
    struct Case {
        const char* name;
        vel::SeriesSortSettings settings;
        std::string expected;
    };
    // a:5, b:1, c:5, d:3; paths "", "/z", "/a", "/ab"
    const Case cases[] = {
        {"instance ascending", {vel::SeriesSortKey::InstanceNumber, true}, "bdac"},
        {"instance descending", {vel::SeriesSortKey::InstanceNumber, false}, "acdb"},
        {"file ascending, archive first", {vel::SeriesSortKey::FileName, true}, "acdb"},
        {"file descending", {vel::SeriesSortKey::FileName, false}, "bdca"},
        {"equal times keep order", {vel::SeriesSortKey::AcquisitionTime, true}, "abcd"},
        {"equal times keep order descending", {vel::SeriesSortKey::AcquisitionTime, false}, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is rebuilt for each case because resortSeries reorders it in place. The
        // returned vector holds one entry per series.
        vel::SeriesList list = listOf({{5, ""}, {1, "/z"}, {5, "/a"}, {3, "/ab"}});
        EXPECT_EQ(vel::resortSeries(list, c.settings).size(), 4u);
        EXPECT_EQ(order(list), c.expected);
    }
}

TEST(SeriesSort, FileNamesThatAreNotUtf8StillSort) {
    // a: invalid byte after "/a"; b: "/b"; c: "/é" (U+00E9); d: lone continuation byte; e: U+1F600
    vel::SeriesList list =
        listOf({{1, "/a\xff"}, {2, "/b"}, {3, "/\xc3\xa9"}, {4, "/\x80"}, {5, "/\xf0\x9f\x98\x80"}});
    // Paths that are not valid UTF-8 still sort into a total order. a and b are decided by their
    // second character, so the invalid byte after "/a" never matters.
    ASSERT_FALSE(vel::resortSeries(list, {vel::SeriesSortKey::FileName, true}).empty());
    // U+00E9 < U+D83D (high surrogate of the emoji) < U+DC80 (escaped 0x80)
    EXPECT_EQ(order(list), "abced");
    ASSERT_FALSE(vel::resortSeries(list, {vel::SeriesSortKey::FileName, false}).empty());
    // Descending is the exact reverse of ascending here because no two names are equal.
    EXPECT_EQ(order(list), "decba");
}

TEST(SeriesSort, ReturnsTheNewOrderAndKeepsIds) {
    // Series r is later given a's id as its sourceId, and has instance 9.
    vel::SeriesList list = listOf({{5, ""}, {1, ""}, {3, ""}});
    vel::Series reformat;
    reformat.name = "r";
    reformat.reformatted = true;
    reformat.images.push_back(image("u", 9));
    list.push_back(reformat);
    for (size_t i = 0; i < list.size(); ++i) list[i].id = uint32_t(10 + i);
    list[3].sourceId = list[0].id;
    // Ascending instances 1, 3, 5, 9 give "bcar". moved lists, for each new position, the old
    // index that now sits there: b was 1, c was 2, a was 0, r was 3.
    const std::vector<int32_t> moved = vel::resortSeries(list, {vel::SeriesSortKey::InstanceNumber, true});
    EXPECT_EQ(order(list), "bcar");
    EXPECT_EQ(moved, (std::vector<int32_t>{1, 2, 0, 3}));
    // Ids travel with their series, so r's sourceId still finds a at its new index 2.
    EXPECT_EQ(list[size_t(vel::seriesIndexOf(list, list[3].sourceId))].name, "a");
    EXPECT_EQ(vel::seriesIndexOf(list, 10), 2);
    // Ids here start at 10, so id 0 matches no series and, like the unknown 99, gives -1.
    EXPECT_EQ(vel::seriesIndexOf(list, 0), -1);
    EXPECT_EQ(vel::seriesIndexOf(list, 99), -1);
    std::vector<int32_t> oldToNew(moved.size());
    // Inverting moved gives an old-to-new table. Old index 0 (a) now sits at 2, so remapping 0
    // gives 2.
    for (size_t n = 0; n < moved.size(); ++n) oldToNew[size_t(moved[n])] = int32_t(n);
    EXPECT_EQ(vel::remapSeriesIndex(0, oldToNew), 2);
    EXPECT_EQ(vel::remapSeriesIndex(7, oldToNew), 7); // outside the mapping
}

TEST(SeriesSort, NeedsTwoSeries) {
    for (size_t n : {0u, 1u}) {
        vel::SeriesList list(n);
        // With fewer than two series nothing can move. The result is empty, the list keeps its
        // size, and default settings are enough.
        EXPECT_TRUE(vel::resortSeries(list, {}).empty());
        EXPECT_EQ(list.size(), n);
    }
}
