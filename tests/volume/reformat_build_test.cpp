/*
 * Tests ReformatBuilder, which builds the coronal and sagittal reformats of a series on a worker
 * thread. start takes a source, a tag and a ready callback that runs on the worker. After that
 * callback, take hands over the result once. wait blocks for it, and cancel or destruction drops
 * it without calling back. Results are checked against the synchronous appendReformatSeries, and
 * appendReformatPair is checked for attaching a pair to the list and refusing one made from
 * another series.
 */
#include "synthetic_series.h"
#include "volume/reformat_build.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vel;
using namespace volume_test;

namespace {

// Big enough that a build is still running when the test cancels it.
Series largeSeries(const std::string& uid) {
    // 512 × 512 × 120 voxels, large enough that cancel and restart arrive while the build is still
    // running.
    SeriesShape shape;
    shape.columns = 512;
    shape.rows = 512;
    shape.slices = 120;
    shape.uid = uid;
    return makeSeries(shape, [](int x, int y, int z) { return int16_t(x + y + z); });
}

// Waits for `ready` (called on the worker) up to a generous limit.
bool waitFor(const std::atomic<int>& calls, int count) {
    // Polls every 5 ms for at most 2000 rounds, about 10 seconds, before giving up.
    for (int i = 0; i < 2000 && calls.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return calls.load() >= count;
}

} // namespace

TEST(ReformatBuilder, HandsOverWhatTheSynchronousBuildMakes) {
    SeriesShape shape;
    shape.normalZ = -1;
    shape.columnCosineY = -1;
    const Series source = makeSeries(shape, voxelId, true);
    // Built synchronously, as the reference that the threaded result must match exactly.
    SeriesList expected{source};
    ASSERT_EQ(appendReformatSeries(expected, 0).size(), 2u);

    ReformatBuilder builder;
    std::atomic<int> ready{0};
    // The tag 7 is expected back on the result, unchanged.
    ASSERT_TRUE(builder.start(source, 7, [&] { ++ready; }));
    ASSERT_TRUE(waitFor(ready, 1));
    std::optional<BuiltReformats> built = builder.take();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->tag, 7u);
    EXPECT_FALSE(builder.pending());
    EXPECT_FALSE(builder.take()); // handed over once

    SeriesList list{source};
    // The added series must take their sourceId from this id, 5.
    list[0].id = 5;
    const std::vector<size_t> added = appendReformatPair(list, 0, std::move(built->pair));
    ASSERT_EQ(added, (std::vector<size_t>{1, 2}));
    for (size_t s : added) {
        SCOPED_TRACE(list[s].name);
        EXPECT_EQ(list[s].name, expected[s].name);
        EXPECT_EQ(list[s].sourceId, 5u);
        ASSERT_EQ(list[s].images.size(), expected[s].images.size());
        for (size_t i = 0; i < list[s].images.size(); ++i)
            EXPECT_TRUE(list[s].images[i].pixels == expected[s].images[i].pixels);
    }
    // The source series' gridZ must match what the synchronous build sets.
    EXPECT_EQ(list[0].gridZ, expected[0].gridZ);
    EXPECT_EQ(ready.load(), 1);
}

TEST(ReformatBuilder, SeriesWithoutAVolumeStartNothing) {
    struct Case {
        const char* name;
        std::function<void(Series&)> spoil;
    };
    // Each case spoils a valid series in one way that prevents building a volume.
    const Case cases[] = {
        {"one image", [](Series& s) { s.images.resize(1); }},
        {"first and last at one position",
         [](Series& s) { s.images.back().imagePosition[2] = s.images.front().imagePosition[2]; }},
        {"colour", [](Series& s) { s.images[1].isColor = true; }},
        {"8-bit",
         [](Series& s) {
             for (DicomImage& im : s.images) im.bitsAllocated = 8;
         }},
        {"a short slice", [](Series& s) { s.images[3].pixels.resize(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Series series = makeSeries(SeriesShape{}, voxelId);
        c.spoil(series);
        ReformatBuilder builder;
        // The callback fails the test if it ever runs, so a refused start must not reach the
        // worker at all.
        EXPECT_FALSE(builder.start(series, 1, [] { FAIL() << "nothing was built"; }));
        EXPECT_FALSE(builder.pending());
        SeriesList list{series};
        // The synchronous path refuses the same series and adds nothing.
        EXPECT_TRUE(appendReformatSeries(list, 0).empty());
        EXPECT_EQ(list.size(), 1u);
    }
}

// A new load cancels the build of the old list before dropping it: the old source's pixels are
// freed while nothing reads them (the sanitizer build checks that), and only the new build arrives.
TEST(ReformatBuilder, ANewStartDropsTheBuildUnderWay) {
    auto first = std::make_unique<Series>(largeSeries("1.1"));
    const Series second = makeSeries(SeriesShape{}, voxelId);
    ReformatBuilder builder;
    std::atomic<int> ready{0};
    ASSERT_TRUE(builder.start(*first, 1, [&] { ++ready; }));
    // Restarting while the first build runs must cancel it before start returns, because first's
    // pixels are freed on the next line.
    ASSERT_TRUE(builder.start(second, 2, [&] { ++ready; }));
    first.reset();
    ASSERT_TRUE(waitFor(ready, 1));
    std::optional<BuiltReformats> built = builder.take();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->tag, 2u);
    // The pair must come from the default-shaped second series, not from "1.1".
    EXPECT_EQ(built->pair.sourceUid, "1.2.3");
    // Gives a late callback from the cancelled build time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ready.load(), 1);
}

TEST(ReformatBuilder, CancelAndDestroyStopWithoutAResult) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "builder destroyed (window closed)" : "cancelled");
        auto source = std::make_unique<Series>(largeSeries("1.1"));
        auto builder = std::make_unique<ReformatBuilder>();
        std::atomic<int> ready{0};
        ASSERT_TRUE(builder->start(*source, 1, [&] { ++ready; }));
        // Destroying the builder must stop the worker as cancel does, before the source below is
        // freed.
        if (destroy) {
            builder.reset();
        } else {
            builder->cancel();
            EXPECT_FALSE(builder->pending());
            EXPECT_FALSE(builder->take());
            EXPECT_FALSE(builder->wait());
        }
        source.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(ready.load(), 0);
    }
}

// An empty callback is allowed, because wait blocks until the result is ready.
TEST(ReformatBuilder, WaitHandsOverARunningBuild) {
    const Series source = largeSeries("1.1");
    ReformatBuilder builder;
    ASSERT_TRUE(builder.start(source, 3, {}));
    std::optional<BuiltReformats> built = builder.wait();
    ASSERT_TRUE(built);
    // The cell grid halves each axis of 512 × 512 × 120, giving 256 coronal and 256 sagittal
    // images with 60 rows each.
    EXPECT_EQ(built->pair.coronal.size(), 256u);
    EXPECT_EQ(built->pair.sagittal.size(), 256u);
    EXPECT_EQ(built->pair.coronal[0].rows, 60u);
    EXPECT_FALSE(builder.pending());
}

TEST(AppendReformatPair, RefusesAPairMadeFromAnotherSeries) {
    const Series source = makeSeries(SeriesShape{}, voxelId);
    const std::optional<CellVolume> cell = buildCellVolume(source);
    ASSERT_TRUE(cell);
    SeriesShape other;
    other.uid = "9.9";
    SeriesList list{makeSeries(other, voxelId)};
    // The pair carries the uid of a default-shaped series, but the list holds series "9.9", so it
    // must be refused.
    EXPECT_TRUE(appendReformatPair(list, 0, makeReformatPair(*cell, reformatSourceHeader(source))).empty());
    EXPECT_EQ(list.size(), 1u);
    // gridX stays 0, which shows the refused pair left the list's source series untouched.
    EXPECT_EQ(list[0].gridX, 0);
}
