// Rebindable shortcuts: defaults, keys.ini as users and older versions leave it, round trips.

#include "app/key_bindings.h"
#include "load/ini_file.h"
#include "load/text_table.h"

#include "app_data_env.h"

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Key codes in the form the bindings module takes them; keyName shows 0x28 as the down arrow.
constexpr int kDown = 0x28, kPageDown = 0x22, kZ = 0x5A, kK = 0x4B, kN = 0x4E, kS = 0x53;

// Gives the index of a command in keyCommands() order, which is what setKeyBinding and boundKey
// take. Returns −1 if the name is not there.
int rowOf(std::string_view command) {
    const auto commands = vel::keyCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (command == commands[i].name) return int(i);
    return -1;
}

// Reads raw bytes so "\r\n" line ends can be compared exactly.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class KeyBindingsTest : public ::testing::Test {
  protected:
    fs::path file() const { return appData_.dir() / "keys.ini"; }
    // Bindings are module-wide state, so they are reloaded right after writing for the new file to
    // take effect.
    void writeFile(std::string_view text) {
        std::ofstream(file(), std::ios::binary) << text;
        vel::loadKeyBindings();
    }
    testing_support::TempAppData appData_;
};

// The ctrl flag must match exactly: Ctrl+Z does not trigger tool:zoom, and plain S does not
// trigger export:png. An unknown command never matches.
TEST_F(KeyBindingsTest, DefaultsMatchWithoutAFile) {
    vel::loadKeyBindings();
    struct Case {
        const char* command;
        int key;
        bool ctrl;
        bool expected;
    };
    for (const Case& c : {Case{"tool:zoom", kZ, false, true}, Case{"tool:zoom", kZ, true, false},
                          Case{"export:png", kS, true, true}, Case{"export:png", kS, false, false},
                          Case{"op:fit", 0xBB, false, true}, Case{"op:fullscreen", 0x7A, false, true},
                          Case{"frame:next", kDown, false, true}, Case{"no:such", kZ, false, false}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(vel::keyMatches(c.command, c.key, c.ctrl), c.expected);
    }
}

// The table has 24 rows, and each row's label key must find non-empty text.
TEST_F(KeyBindingsTest, CommandTableLabelsExistInTheTextTable) {
    ASSERT_EQ(vel::keyCommands().size(), 24u);
    for (const vel::KeyCommand& c : vel::keyCommands()) {
        SCOPED_TRACE(c.name);
        EXPECT_STRNE(vel::lookupText(std::u16string_view(c.labelKey)), "");
    }
}

// A value is "key,ctrl", with both numbers read as strtol does with base 0. So 0113 is octal,
// 64+8+3 = 75 = 0x4B. Any non-zero ctrl, such as 2, means Ctrl, and text reads as 0. Once rebound,
// the default Z stops matching.
TEST_F(KeyBindingsTest, ReadsValuesLikeStrtolWithBaseZero) {
    struct Case {
        const char* name;
        const char* value;
        int key;
        bool ctrl;
    };
    for (const Case& c :
         {Case{"hexadecimal with ctrl", "0x4B,1", kK, true}, Case{"decimal", "75,0", kK, false},
          Case{"octal", "0113,2", kK, true}, Case{"upper-case prefix", "0X4B,0", kK, false},
          Case{"spaces before numbers", " 0x4B, 1", kK, true},
          Case{"ctrl text not a number", "0x4B,yes", kK, false}}) {
        SCOPED_TRACE(c.name);
        writeFile(std::string("[keys]\r\ntool:zoom=") + c.value + "\r\n");
        EXPECT_TRUE(vel::keyMatches("tool:zoom", c.key, c.ctrl));
        EXPECT_FALSE(vel::keyMatches("tool:zoom", kZ, false));
    }
}

// Each value is refused: a missing ctrl field, key 0, a non-numeric key, an empty value, a wrong
// separator, a negative key, a key above 0xFF, or one that overflows. In every case the default Z
// binding stays.
TEST_F(KeyBindingsTest, MalformedValuesKeepTheDefault) {
    for (const char* value : {"90", "0x5A", "0,1", "0x0,0", "zoom,1", "", "0x5A;1", "-5,0", "0x1FF,0",
                              "99999999999999999999,0"}) {
        SCOPED_TRACE(value);
        writeFile(std::string("[keys]\r\ntool:zoom=") + value + "\r\n");
        EXPECT_TRUE(vel::keyMatches("tool:zoom", kZ, false));
    }
}

TEST_F(KeyBindingsTest, DefaultValueInTheFileBehavesAsNoLine) {
    writeFile("[keys]\r\ntool:zoom=0x5A,0\r\n");
    EXPECT_TRUE(vel::keyMatches("tool:zoom", kZ, false));
    EXPECT_FALSE(vel::keyMatches("tool:zoom", kZ, true));
}

// Rebinding to Ctrl+Down means plain Down no longer triggers frame:next. The file stores the
// binding as hex "0x28,1".
TEST_F(KeyBindingsTest, CtrlDownBindingFreesPlainDown) {
    vel::loadKeyBindings();
    vel::setKeyBinding(rowOf("frame:next"), kDown, true);
    EXPECT_FALSE(vel::keyMatches("frame:next", kDown, false));
    EXPECT_TRUE(vel::keyMatches("frame:next", kDown, true));
    EXPECT_FALSE(vel::keyMatches("frame:next", kPageDown, false));
    EXPECT_EQ(vel::iniRead(file(), "keys", "frame:next", "", 79), "0x28,1");
}

// Each setKeyBinding writes keys.ini at once, appending lines in the order they are set. A reload
// restores both bindings.
TEST_F(KeyBindingsTest, BindingsSurviveARestart) {
    vel::loadKeyBindings();
    vel::setKeyBinding(rowOf("tool:zoom"), kK, true);
    vel::setKeyBinding(rowOf("frame:next"), kN, false);
    EXPECT_EQ(contents(file()), "[keys]\r\ntool:zoom=0x4B,1\r\nframe:next=0x4E,0\r\n");
    vel::loadKeyBindings();
    EXPECT_TRUE(vel::keyMatches("tool:zoom", kK, true));
    EXPECT_TRUE(vel::keyMatches("frame:next", kN, false));
    EXPECT_FALSE(vel::keyMatches("frame:next", kDown, false));
    EXPECT_EQ(vel::boundKey(rowOf("tool:zoom")).key, kK);
    EXPECT_TRUE(vel::boundKey(rowOf("tool:zoom")).ctrl);
}

// Returning to the default deletes that line and leaves every other line as it was.
TEST_F(KeyBindingsTest, BindingBackToTheDefaultRemovesTheLine) {
    writeFile("[ui]\r\nx=1\r\n\r\n[keys]\r\ntool:zoom=0x4B,1\r\nopen=0x4E,0\r\n");
    vel::setKeyBinding(rowOf("tool:zoom"), kZ, false);
    EXPECT_EQ(contents(file()), "[ui]\r\nx=1\r\n\r\n[keys]\r\nopen=0x4E,0\r\n");
    EXPECT_TRUE(vel::keyMatches("tool:zoom", kZ, false));
}

// Reset deletes the [keys] section with its trailing blank line. Every row then holds its table
// default.
TEST_F(KeyBindingsTest, ResetRemovesTheWholeSectionAndRestoresDefaults) {
    writeFile("[keys]\r\ntool:zoom=0x4B,1\r\nopen=0x4E,0\r\n\r\n[other]\r\nkeep=1\r\n");
    vel::resetKeyBindings();
    EXPECT_EQ(contents(file()), "[other]\r\nkeep=1\r\n");
    for (size_t row = 0; row < vel::keyCommands().size(); ++row) {
        const vel::KeyCommand& c = vel::keyCommands()[row];
        EXPECT_EQ(vel::boundKey(int(row)).key, c.defaultKey) << c.name;
        EXPECT_EQ(vel::boundKey(int(row)).ctrl, c.defaultCtrl) << c.name;
    }
}

TEST_F(KeyBindingsTest, BadRowsAndKeysAreIgnored) {
    vel::loadKeyBindings();
    vel::setKeyBinding(-1, kK, false);
    vel::setKeyBinding(24, kK, false);
    vel::setKeyBinding(rowOf("tool:zoom"), 0, false);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(vel::boundKey(24).key, 0);
}

// Named keys get short names or arrow symbols, letters show as themselves, and F1 to F12 keep
// their names. Other codes, digits included, show in hex, and Ctrl adds a "Ctrl+" prefix.
TEST(KeyName, NamesKeysForDisplay) {
    struct Case {
        int key;
        bool ctrl;
        const char* expected;
    };
    for (const Case& c : {Case{0x08, false, "Bksp"},  Case{0x09, false, "Tab"},  Case{0x0D, false, "Enter"},
                          Case{0x20, false, "Space"}, Case{0x21, false, "PgUp"}, Case{0x22, false, "PgDn"},
                          Case{0x23, false, "End"},   Case{0x24, false, "Home"}, Case{0x25, false, "←"},
                          Case{0x26, false, "↑"},     Case{0x27, false, "→"},    Case{0x28, true, "Ctrl+↓"},
                          Case{0x2D, false, "Ins"},   Case{0x2E, false, "Del"},  Case{0xBB, false, "+"},
                          Case{0xBD, false, "-"},     Case{0x41, false, "A"},    Case{0x5A, true, "Ctrl+Z"},
                          Case{0x70, false, "F1"},    Case{0x7B, false, "F12"},  Case{0x7C, false, "0x7C"},
                          Case{0x31, false, "0x31"},  Case{0x53, true, "Ctrl+S"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(vel::keyName(c.key, c.ctrl), c.expected);
    }
}

} // namespace
