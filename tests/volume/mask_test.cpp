#include "synthetic_series.h"
#include "volume/mask_fill.h"
#include "volume/mask_history.h"
#include "volume/volume_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vel;
using namespace volume_test;

namespace {

// A volume of the given size whose voxels come from `value`, with a bound empty mask.
struct Scene {
    Volume volume;
    Mask mask;
    MprView view;
    Scene(int sx, int sy, int sz, const VoxelFn& value) {
        SeriesShape shape;
        shape.columns = sx;
        shape.rows = sy;
        shape.slices = sz;
        std::string message;
        const Series series = makeSeries(shape, value);
        EXPECT_TRUE(buildVolume(volume, mask, view, series, 0, 1, message)) << message;
        ownVoxels(volume); // the series goes here
    }
};

int16_t zero(int, int, int) { return 0; }

} // namespace

TEST(PaintSphere, BallSizesNearFacesAndRepaints) {
    struct Case {
        const char* name;
        int x, y, z, radius;
        int changed;
    };
    const Case cases[] = {
        {"radius 1 is the centre and its six neighbours", 10, 10, 10, 1, 7},
        {"radius 2", 10, 10, 10, 2, 33},
        {"radius 0 is raised to 1", 10, 10, 10, 0, 7},
        {"corner keeps only the voxels inside", 0, 0, 0, 1, 4},
        {"centre outside: only the part that reaches in", -1, 10, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(21, 21, 21, zero);
        EXPECT_EQ(paintSphere(s.mask, s.volume, c.x, c.y, c.z, c.radius, 1), c.changed);
        EXPECT_EQ(s.mask.count, uint64_t(c.changed));
        EXPECT_EQ(paintSphere(s.mask, s.volume, c.x, c.y, c.z, c.radius, 1), 0); // already painted
        EXPECT_EQ(s.mask.count, uint64_t(c.changed));
    }
}

TEST(PaintSphere, EraseLowersTheCountForAnyNonZeroByte) {
    Scene s(5, 5, 5, zero);
    s.mask.bytes[s.mask.index(2, 2, 2)] = 2; // as an imported file may bring
    s.mask.count = 1;
    const int32_t generation = s.mask.generation;
    EXPECT_EQ(paintSphere(s.mask, s.volume, 2, 2, 2, 1, 0), 1);
    EXPECT_EQ(s.mask.count, 0u);
    EXPECT_EQ(s.mask.generation, generation + 1);
}

TEST(PaintSphere, IgnoresOtherValuesAndUnboundMasks) {
    Scene s(5, 5, 5, zero);
    const int32_t generation = s.mask.generation;
    EXPECT_EQ(paintSphere(s.mask, s.volume, 2, 2, 2, 1, 2), 0);
    EXPECT_EQ(s.mask.generation, generation);
    Mask other;
    createMask(other, 5, 5, 4);
    EXPECT_EQ(paintSphere(other, s.volume, 2, 2, 2, 1, 1), 0);
    EXPECT_EQ(other.count, 0u);
}

TEST(FloodFill, FillsTheConnectedRangeUpToWalls) {
    // A 3x3x3 cube of 100 HU inside 0 HU, one of its voxels already painted.
    Scene s(9, 9, 9, [](int x, int y, int z) {
        return int16_t(x >= 3 && x <= 5 && y >= 3 && y <= 5 && z >= 3 && z <= 5 ? 100 : 0);
    });
    s.mask.bytes[s.mask.index(5, 5, 5)] = 1;
    s.mask.count = 1;
    EXPECT_EQ(floodFill(s.mask, s.volume, 4, 4, 4, 50, 150), 26);
    EXPECT_EQ(s.mask.count, 27u);
    EXPECT_FALSE(maskAt(s.mask, 2, 4, 4));
}

TEST(FloodFill, AddsNothingForBadSeedsOrRanges) {
    struct Case {
        const char* name;
        int x, y, z;
        float lo, hi;
    };
    const Case cases[] = {
        {"lo above hi", 4, 4, 4, 150, 50},
        {"seed outside the range", 0, 0, 0, 50, 150},
        {"seed already in the mask", 1, 1, 1, -10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(9, 9, 9, [](int x, int, int) { return int16_t(x == 4 ? 100 : 0); });
        s.mask.bytes[s.mask.index(1, 1, 1)] = 1;
        s.mask.count = 1;
        const int32_t generation = s.mask.generation;
        EXPECT_EQ(floodFill(s.mask, s.volume, c.x, c.y, c.z, c.lo, c.hi), 0);
        EXPECT_EQ(s.mask.count, 1u);
        EXPECT_EQ(s.mask.generation, generation);
    }
}

TEST(FloodFill, SeedIsClampedIntoTheVolume) {
    Scene s(4, 4, 4, zero);
    EXPECT_EQ(floodFill(s.mask, s.volume, -7, 99, 2, -1, 1), 64);
}

TEST(FloodFill, LeakPastThreeMillionVoxelsIsUndoneExactly) {
    Scene s(160, 160, 120, zero); // 3,072,000 voxels, all in range
    paintSphere(s.mask, s.volume, 80, 80, 60, 5, 1);
    s.mask.bytes[7] = 2;
    s.mask.count += 1;
    const MaskBytes before = s.mask.bytes;
    const uint64_t count = s.mask.count;
    EXPECT_EQ(floodFill(s.mask, s.volume, 0, 0, 0, -1, 1), kFloodLeaked);
    EXPECT_EQ(s.mask.count, count);
    EXPECT_TRUE(s.mask.bytes == before);
}

TEST(AirDraft, MarksEnclosedAirOnly) {
    // Air (-1000) outside a body (0); inside it a large cavity and a tiny one below 1/100 of it.
    Scene s(30, 30, 30, [](int x, int y, int z) {
        const bool body = x >= 3 && x < 27 && y >= 3 && y < 27 && z >= 3 && z < 27;
        const bool cavity = x >= 8 && x < 18 && y >= 8 && y < 18 && z >= 8 && z < 18;
        const bool speck = x == 22 && y == 22 && z == 22;
        return int16_t(body && !cavity && !speck ? 0 : -1000);
    });
    paintSphere(s.mask, s.volume, 25, 25, 25, 1, 1); // replaced by the draft
    EXPECT_EQ(airDraft(s.mask, s.volume), 1000u);
    EXPECT_EQ(s.mask.count, 1000u);
    EXPECT_TRUE(maskAt(s.mask, 8, 8, 8));
    EXPECT_FALSE(maskAt(s.mask, 22, 22, 22));
    EXPECT_FALSE(maskAt(s.mask, 0, 0, 0));
    EXPECT_FALSE(maskAt(s.mask, 25, 25, 25));
}

TEST(AirDraft, AirTouchingTheFacesLeavesTheMaskUnchanged) {
    Scene s(12, 12, 12, [](int x, int, int) { return int16_t(x < 6 ? -1000 : 40); });
    paintSphere(s.mask, s.volume, 8, 6, 6, 1, 1);
    const int32_t generation = s.mask.generation;
    EXPECT_EQ(airDraft(s.mask, s.volume), 0u);
    EXPECT_EQ(s.mask.count, 7u);
    EXPECT_EQ(s.mask.generation, generation);
}

TEST(MaskRecord, ClearAndReplaceKeepCountAndGeneration) {
    Scene s(4, 4, 4, zero);
    const int32_t g0 = s.mask.generation;
    clearMask(s.mask); // already empty: nothing happens
    EXPECT_EQ(s.mask.generation, g0);
    std::vector<uint8_t> bytes(64, 0);
    bytes[5] = 1;
    bytes[9] = 3;
    EXPECT_TRUE(replaceMask(s.mask, s.volume, bytes, 2));
    EXPECT_EQ(s.mask.generation, g0 + 1);
    EXPECT_TRUE(maskAt(s.mask, 1, 2, 0));
    EXPECT_FALSE(maskAt(s.mask, 4, 0, 0));
    EXPECT_FALSE(replaceMask(s.mask, s.volume, std::vector<uint8_t>(63, 1), 63));
    clearMask(s.mask);
    EXPECT_EQ(s.mask.count, 0u);
    EXPECT_EQ(s.mask.generation, g0 + 2);
    EXPECT_FALSE(maskAt(s.mask, 1, 2, 0));
}

// Clearing takes fresh memory for the grid; small grids come from the allocator, large ones from the
// system: both must read as all zero and stay bound.
TEST(MaskRecord, ClearedGridIsZeroAndBoundAtEverySize) {
    for (int side : {4, 128}) {
        Scene s(side, side, side, zero);
        paintSphere(s.mask, s.volume, side / 2, side / 2, side / 2, 2, 1);
        ASSERT_GT(s.mask.count, 0u);
        clearMask(s.mask);
        EXPECT_TRUE(maskIsBound(s.mask, s.volume)) << side;
        EXPECT_EQ(s.mask.bytes.size(), size_t(side) * side * side) << side;
        EXPECT_TRUE(std::all_of(s.mask.bytes.begin(), s.mask.bytes.end(), [](uint8_t b) { return b == 0; }))
            << side;
        EXPECT_EQ(paintSphere(s.mask, s.volume, 1, 1, 1, 1, 1), 7) << side; // still editable
    }
}

TEST(BrushState, RadiusIsClampedAndTheEraserImpliesTheBrush) {
    BrushState b;
    for (auto [in, out] : {std::pair{0, 1}, {-5, 1}, {64, 64}, {65, 64}, {10, 10}}) {
        setBrushRadius(b, in);
        EXPECT_EQ(b.brushRadius, out) << in;
    }
    setEraserOn(b, true);
    EXPECT_TRUE(b.brushOn);
    setBrushOn(b, false);
    EXPECT_FALSE(b.eraserOn);
}

// A fresh mask is all zero however its memory was used before: painted, then made again at the same
// and at a larger size (the grid's memory is taken zeroed and not cleared byte by byte).
TEST(CreateMask, FreshGridIsEmptyAfterAPaintedOne) {
    Mask mask;
    for (const int side : {40, 40, 64}) {
        SCOPED_TRACE(side);
        createMask(mask, side, side, side);
        ASSERT_EQ(mask.bytes.size(), mask.voxelCount());
        EXPECT_EQ(mask.count, 0u);
        EXPECT_EQ(std::count(mask.bytes.begin(), mask.bytes.end(), 0), std::ptrdiff_t(mask.voxelCount()));
        std::fill(mask.bytes.begin(), mask.bytes.end(), uint8_t(1));
    }
}

// Each kind of edit, undone, leaves the mask bit for bit as it was, count and all; the steps come
// back newest first.
TEST(MaskHistory, UndoRestoresEveryKindOfEditExactly) {
    Scene s(24, 20, 16, [](int x, int, int) { return int16_t(x < 12 ? 40 : 400); });
    paintSphere(s.mask, s.volume, 5, 5, 5, 3, 1); // a state with something in it to come back to
    const std::vector<uint8_t> filled(s.volume.voxelCount(), 1);
    struct Edit {
        const char* name;
        std::function<void(Mask&)> run;
    };
    const Edit edits[] = {
        {"brush", [&](Mask& m) { paintSphere(m, s.volume, 12, 10, 8, 4, 1); }},
        {"eraser", [&](Mask& m) { paintSphere(m, s.volume, 5, 5, 5, 2, 0); }},
        {"fill", [&](Mask& m) { floodFill(m, s.volume, 2, 2, 2, 0, 100); }},
        {"clear", [](Mask& m) { clearMask(m); }},
        {"whole grid", [&](Mask& m) { replaceMask(m, s.volume, filled, filled.size()); }},
    };
    MaskHistory history;
    std::vector<MaskBytes> before;
    std::vector<uint64_t> counts;
    for (const Edit& e : edits) {
        before.push_back(s.mask.bytes);
        counts.push_back(s.mask.count);
        ASSERT_TRUE(history.record(s.mask)) << e.name;
        e.run(s.mask);
        EXPECT_NE(s.mask.bytes, before.back()) << e.name << " changed nothing";
    }
    for (size_t i = std::size(edits); i-- > 0;) {
        SCOPED_TRACE(edits[i].name);
        const int32_t generation = s.mask.generation;
        ASSERT_TRUE(history.undo(s.mask));
        EXPECT_TRUE(s.mask.bytes == before[i]);
        EXPECT_EQ(s.mask.count, counts[i]);
        EXPECT_GT(s.mask.generation, generation); // the views redraw
    }
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo(s.mask));
}

TEST(MaskHistory, KeepsTheNewestStepsAndForgetsAnotherGrid) {
    Scene s(8, 8, 8, zero);
    MaskHistory history;
    EXPECT_FALSE(history.record(Mask{})); // no grid: nothing kept
    for (size_t i = 0; i < kMaskUndoSteps + 5; ++i) {
        ASSERT_TRUE(history.record(s.mask));
        paintSphere(s.mask, s.volume, int(i % 8), 4, 4, 1, 1);
    }
    size_t undone = 0;
    while (history.undo(s.mask)) ++undone;
    EXPECT_EQ(undone, kMaskUndoSteps);
    // A cancelled edit's step goes again.
    ASSERT_TRUE(history.record(s.mask));
    history.discardLast();
    EXPECT_FALSE(history.canUndo());
    // A step of another grid (the volume was rebuilt) is not put into this one.
    history.record(s.mask);
    Mask other;
    createMask(other, 4, 4, 4);
    EXPECT_FALSE(history.undo(other));
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(other.count, 0u);
}
