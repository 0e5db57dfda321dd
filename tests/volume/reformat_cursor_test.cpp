// The 3D cursor of a series and its reformats: a voxel picked in any plane is found again in the
// other two, with the slice normal and the column direction either way round and the images stored
// in either order. Every voxel's value names its position, so the pixels say whether it is the same.

#include "synthetic_series.h"
#include "volume/reformat_cursor.h"
#include "volume/reformat_series.h"

#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

int16_t pixelAt(const DicomImage& im, double c, double r) {
    const size_t i = (size_t(r) * im.columns + size_t(c)) * 2;
    return int16_t(uint16_t(im.pixels[i] | im.pixels[i + 1] << 8));
}

int16_t positionValue(int x, int y, int z) { return int16_t(x + 10 * y + 100 * z); }

// The pixel value at the cursor in `series`, through the frame passing through it.
int16_t valueAtCursor(const SeriesList& list, int32_t series, const CellPoint& p) {
    const int32_t frame = frameThrough(list, series, p);
    const std::optional<ImagePoint> at = imagePointOf(list, series, p);
    if (frame < 0 || !at) return -1;
    return pixelAt(list[size_t(series)].images[size_t(frame)], at->x, at->y);
}

} // namespace

TEST(ReformatCursor, PickInOnePlaneShowsTheSameVoxelInTheOthers) {
    struct Case {
        float normalZ, columnCosineY;
        bool reverse;
    };
    for (const Case& c : {Case{1, 1, false}, Case{-1, 1, false}, Case{1, -1, true}, Case{-1, -1, true}}) {
        SeriesShape shape;
        shape.columns = 6;
        shape.rows = 5;
        shape.slices = 7;
        shape.normalZ = c.normalZ;
        shape.columnCosineY = c.columnCosineY;
        SeriesList list{makeSeries(shape, positionValue, c.reverse)};
        ASSERT_EQ(appendReformatSeries(list, 0).size(), 2u);
        for (int32_t frame = 0; frame < shape.slices; ++frame)
            for (double px : {0.2, 2.5, 5.9})
                for (double py : {0.1, 3.5, 4.99}) {
                    const std::optional<CellPoint> p = cellPointAt(list, 0, frame, px, py);
                    ASSERT_TRUE(p);
                    const int16_t picked = pixelAt(list[0].images[size_t(frame)], px, py);
                    for (int32_t s : {0, 1, 2}) {
                        EXPECT_EQ(valueAtCursor(list, s, *p), picked)
                            << "series " << s << " frame " << frame << " at " << px << "," << py << " normal "
                            << c.normalZ << " cosine " << c.columnCosineY;
                        // And back: a pick in that plane gives the same cursor again.
                        const std::optional<ImagePoint> at = imagePointOf(list, s, *p);
                        ASSERT_TRUE(at);
                        const std::optional<CellPoint> again =
                            cellPointAt(list, s, frameThrough(list, s, *p), at->x, at->y);
                        ASSERT_TRUE(again);
                        EXPECT_EQ(valueAtCursor(list, 0, *again), picked);
                    }
                }
        EXPECT_EQ(reformatFamily(list, 2), 0);
        EXPECT_FALSE(cellPointAt(list, 1, 0, -0.1, 1));
        EXPECT_FALSE(cellPointAt(list, 1, 0, 1, 7.0));
        EXPECT_FALSE(cellPointAt(list, 0, 7, 1, 1));
    }
}

TEST(ReformatCursor, SeriesWithoutReformatsHaveNoCursor) {
    SeriesShape flat;
    flat.step = 0; // first and last images at one position
    SeriesList list{makeSeries(flat, positionValue), makeSeries(SeriesShape{}, positionValue)};
    EXPECT_TRUE(appendReformatSeries(list, 0).empty());
    EXPECT_FALSE(cellPointAt(list, 0, 1, 1, 1));
    EXPECT_EQ(reformatFamily(list, 0), -1);
    EXPECT_EQ(reformatFamily(list, 1), -1); // not built yet
    EXPECT_EQ(reformatFamily(list, 5), -1);
}
