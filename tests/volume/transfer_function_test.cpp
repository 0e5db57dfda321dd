/*
 * Checks the palette functions through the values they return. It covers baseEntry's colour and
 * opacity per base at chosen HU values, the 256-entry table from -1000 to 2500 HU, customEntry's
 * soft window edge and multipliers, preset selection with its shading modes, and the clamping
 * setters. It also checks the CLUT text format: parsing, loading, saving and a round trip. Loading
 * is expected to go through the same setters as the controls, so each file value is clamped
 * against the window end already in force. File tests write into a per-process folder under the
 * system temp directory and remove it at the end.
 */
#include "volume/clut_file.h"
#include "volume/transfer_function.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vel;
namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265358979f;

// All four channels are compared to within 1e-6, so expected values written as float expressions
// (sine terms, products) must come out within that tolerance.
void expectEntry(const TransferEntry& e, float r, float g, float b, float a) {
    EXPECT_NEAR(e.r, r, 1e-6);
    EXPECT_NEAR(e.g, g, 1e-6);
    EXPECT_NEAR(e.b, b, 1e-6);
    EXPECT_NEAR(e.a, a, 1e-6);
}

} // namespace

// Each case gives a base index, an HU value and the entry expected; the base 3 cases show one base
// choosing between skin, soft-tissue and bone colours by HU.
TEST(BasePalette, EntriesFollowTheirRules) {
    struct Case {
        const char* name;
        int base;
        float hu;
        TransferEntry expected;
    };
    // Worked value: (700 - 200) / 400 = 1.25 is capped to 1, so saturated bone has alpha 1 * 1 *
    // 0.95 + 0.03 = 0.98; at 400 HU the same ratio is 0.5, squared 0.25, giving 0.2675.
    const float e = (700.0f - 200) / 400 > 1 ? 1 : (700.0f - 200) / 400;
    const Case cases[] = {
        {"bone below 200 is empty", 0, 150, {0, 0, 0, 0}},
        {"bone at 400", 0, 400, {0.95f, 0.92f, 0.82f, 0.25f * 0.95f + 0.03f}},
        {"bone saturates", 0, 700, {0.95f, 0.92f, 0.82f, e * e * 0.95f + 0.03f}},
        {"soft tissue peak", 1, 100, {0.85f, 0.55f, 0.45f, 0.35f}},
        {"base 3 at 220 HU takes the soft-tissue colour",
         3,
         220,
         {0.9f, 0.58f, 0.42f, 0.1f * std::sin(kPi * 320 / 350)}},
        {"base 3 at 260 HU is bone", 3, 260, {0.95f, 0.92f, 0.82f, 0.0225f * 0.95f + 0.03f}},
        {"base 3 skin wins over soft tissue",
         3,
         -50,
         {0.93f, 0.7f, 0.52f, 0.22f * std::sin(kPi * 300 / 330)}},
        {"base 3 dense bone", 3, 1800, {1.0f, 0.98f, 0.93f, 0.9f * 0.5f + 0.08f}},
        {"MinIP grey", 10, -300, {0.5f, 0.5f, 0.5f, 1}},
        {"X-ray has no opacity", 11, 200, {0.5f, 0.5f, 0.5f, 0}},
        {"isosurface skin", 12, -100, {0.92f, 0.72f, 0.58f, 1}},
        {"isosurface air", 12, -400, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferEntry& x = c.expected;
        expectEntry(baseEntry(c.base, c.hu), x.r, x.g, x.b, x.a);
    }
}

// Index 0 stands for -1000 HU and index 255 for 2500 HU, about 13.7 HU per step; in base 8 red
// runs from 0 at the first entry to 1 at the last.
TEST(BasePalette, TableEntryIStandsForItsValue) {
    EXPECT_FLOAT_EQ(transferValue(0), -1000);
    EXPECT_FLOAT_EQ(transferValue(255), 2500);
    const TransferTable t = basePalette(8);
    EXPECT_FLOAT_EQ(t[255].r, 1.0f);
    EXPECT_FLOAT_EQ(t[0].r, 0.0f);
}

// With the window 0..100, alpha stays 1 inside, is 0.5 at 15 HU outside either end and 0 from 30
// HU outside, so the edge fades on both sides.
TEST(CustomPalette, SoftWindowEdgeAndMultipliers) {
    CustomPalette c;
    c.base = 8; // opacity 1 everywhere
    c.lo = 0;
    c.hi = 100;
    struct Case {
        float hu, alpha;
    };
    for (const Case& k : {Case{50, 1}, Case{-15, 0.5f}, Case{-30, 0}, Case{-300, 0}, Case{115, 0.5f}}) {
        SCOPED_TRACE(k.hu);
        EXPECT_NEAR(customEntry(c, k.hu).a, k.alpha, 1e-5);
    }
    c.alpha = 2;
    c.bright = 2;
    const TransferEntry e = customEntry(c, 325); // grey 0.5, doubled
    EXPECT_NEAR(e.r, 1.0f, 1e-6);
    EXPECT_EQ(customEntry(c, 50).a, 1.0f); // limited to 1
}

// Names come out in Russian because language 0 is in force by default; a new RenderSettings starts
// at preset 3.
TEST(Presets, NamesModesAndClamping) {
    EXPECT_STREQ(presetName(0), "Кости");
    EXPECT_STREQ(presetName(13), "Своё");
    EXPECT_STREQ(baseShortName(3), "Кость+кожа");
    RenderSettings s;
    EXPECT_EQ(s.preset, 3);
    struct Case {
        int index, preset;
        ShadingMode mode;
    };
    for (const Case& c : {Case{8, 8, ShadingMode::mip}, Case{9, 9, ShadingMode::invertedMip},
                          Case{10, 10, ShadingMode::minIp}, Case{11, 11, ShadingMode::xray},
                          Case{12, 12, ShadingMode::isosurface}, Case{99, 13, ShadingMode::composite},
                          Case{-4, 0, ShadingMode::composite}}) {
        // Out-of-range indices are clamped: 99 becomes 13 (the custom preset, composite) and -4
        // becomes 0; presets 8 to 12 select MIP, inverted MIP, MinIP, X-ray and isosurface.
        selectPreset(s, c.index);
        EXPECT_EQ(s.preset, c.preset);
        EXPECT_EQ(s.mode, c.mode);
    }
}

TEST(Setters, ClampToTheRangeThenAgainstTheOtherWindowEnd) {
    RenderSettings s;
    setHi(s, 300);
    setLo(s, 500);
    // lo 500 against hi 300 lands at 250, so the window keeps a 50 HU gap.
    EXPECT_EQ(s.custom.lo, 250);
    setHi(s, 100);
    // Asking for hi 100 gives lo + 50 = 300.
    EXPECT_EQ(s.custom.hi, 300);
    setLo(s, -5000);
    EXPECT_EQ(s.custom.lo, -1000);
    setHi(s, 9000);
    EXPECT_EQ(s.custom.hi, 2500);
    setAlpha(s, 5);
    // alpha is capped at 2, bright has a floor of 0.4 and stepScale a floor of 0.5.
    EXPECT_EQ(s.custom.alpha, 2);
    setBright(s, 0.1f);
    EXPECT_EQ(s.custom.bright, 0.4f);
    setStepScale(s, 0.1f);
    EXPECT_EQ(s.stepScale, 0.5f);
    setAlpha(s, std::nanf(""));
    // A NaN alpha does not pass through; it becomes 0.2.
    EXPECT_EQ(s.custom.alpha, 0.2f);
    // An out-of-range base is reported as false yet still stored clamped to 12.
    EXPECT_FALSE(setBase(s, 40));
    EXPECT_EQ(s.custom.base, 12);
    selectPreset(s, kCustomPreset);
    EXPECT_TRUE(setBright(s, 1));
}

// Expected parse results: defaults are base 3, lo -1000, hi 2500, alpha 1 and bright 1; keys
// ignore case; lines may end in LF, CR LF or CR alone; a line starting with a space is skipped; a
// negative base leaves 3, while base 20 becomes 12; an unreadable number reads as 0; a later line
// wins; text after the number is ignored; the header may stand anywhere.
TEST(Clut, ParsesKeysNumbersAndDefaults) {
    struct Case {
        const char* name;
        const char* text;
        int base;
        float lo, hi, alpha, bright;
    };
    const Case cases[] = {
        {"header and base 20", "VELDOR CLUT v1\nbase 20\n", 12, -1000, 2500, 1, 1},
        {"capital keys, CR LF", "VELDOR CLUT v1\r\nBASE 5\r\nALPHA 0.5\r\n", 5, -1000, 2500, 0.5f, 1},
        {"leading space ignores the line", "VELDOR CLUT v1\n base 5\n", 3, -1000, 2500, 1, 1},
        {"negative base", "VELDOR CLUT v1\nbase -2\n", 3, -1000, 2500, 1, 1},
        {"unreadable number is 0", "VELDOR CLUT v1\nlo abc\nbase x\n", 0, 0, 2500, 1, 1},
        {"later line wins, trailing text ignored", "VELDOR CLUT v1\nhi 10\nhi 20.5HU\n", 3, -1000, 20.5f, 1,
         1},
        {"CR only", "VELDOR CLUT v1\rbright 1.5\r", 3, -1000, 2500, 1, 1.5f},
        {"header anywhere", "bright 0.7\nVELDOR CLUT x\n", 3, -1000, 2500, 1, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = parseClut(c.text);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->base, c.base);
        EXPECT_FLOAT_EQ(v->lo, c.lo);
        EXPECT_FLOAT_EQ(v->hi, c.hi);
        EXPECT_FLOAT_EQ(v->alpha, c.alpha);
        EXPECT_FLOAT_EQ(v->bright, c.bright);
    }
    // A text without the header gives no result at all, not defaults.
    EXPECT_FALSE(parseClut("base 3\nlo 5\n"));
    // 4095 newline bytes push the header beyond what the parser looks at, so the header is never
    // seen.
    EXPECT_FALSE(parseClut(std::string(4095, '\n') + "VELDOR CLUT v1\n")); // past the bytes read
}

TEST(Clut, LoadingAppliesThroughTheSettersAndSelectsCustom) {
    const fs::path dir = fs::temp_directory_path() / ("veldor-clut-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    RenderSettings s;
    // This hi of 300 is still in force when the file's lo is applied, which is what pulls lo down
    // to 250.
    setHi(s, 300);
    std::ofstream(dir / "a.clut") << "VELDOR CLUT v1\nlo 500\nhi 1000\nalpha 5\nbright 0.1\n";
    ASSERT_TRUE(loadClut(s, dir / "a.clut"));
    EXPECT_EQ(s.custom.lo, 250); // limited by the hi in force before the file
    EXPECT_EQ(s.custom.hi, 1000);
    EXPECT_EQ(s.custom.alpha, 2);
    EXPECT_EQ(s.custom.bright, 0.4f);
    EXPECT_EQ(s.preset, kCustomPreset);

    // A failed load, whether there is no header or no file, must leave the settings as built:
    // preset 3 and lo -1000.
    RenderSettings untouched;
    std::ofstream(dir / "b.clut") << "lo 5\n";
    EXPECT_FALSE(loadClut(untouched, dir / "b.clut"));
    EXPECT_FALSE(loadClut(untouched, dir / "missing.clut"));
    EXPECT_EQ(untouched.preset, 3);
    EXPECT_EQ(untouched.custom.lo, -1000);
    fs::remove_all(dir);
}

TEST(Clut, SavedTextWithStartValuesAndRoundTrip) {
    // lo and hi are written with one decimal and alpha and bright with three, so -250.25 reads
    // back as -250.2 while 0.333 survives.
    EXPECT_EQ(clutText(CustomPalette{}),
              "VELDOR CLUT v1\nbase 3\nlo -1000.0\nhi 2500.0\nalpha 1.000\nbright 1.000\n");
    const fs::path dir = fs::temp_directory_path() / ("veldor-clut-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CustomPalette c;
    c.base = 7;
    c.lo = -250.25f;
    c.alpha = 0.333f;
    ASSERT_TRUE(saveClut(dir / "c.clut", c));
    RenderSettings s;
    ASSERT_TRUE(loadClut(s, dir / "c.clut"));
    EXPECT_EQ(s.custom.base, 7);
    EXPECT_FLOAT_EQ(s.custom.lo, -250.2f);
    EXPECT_FLOAT_EQ(s.custom.alpha, 0.333f);
    // Saving into a folder that does not exist reports false.
    EXPECT_FALSE(saveClut(dir / "no-such-folder" / "c.clut", c));
    fs::remove_all(dir);
}
