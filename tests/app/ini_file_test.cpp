// The private-profile INI module against files written the way Windows and people write them.

#include "load/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// write() always overwrites the same test.ini, and both helpers use binary mode so "\r\n" bytes
// pass through unchanged and can be compared exactly.
class IniFileTest : public ::testing::Test {
  protected:
    fs::path write(std::string_view bytes) {
        const fs::path p = dir_ / "test.ini";
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // tmp_ is declared before dir_ because members initialise in declaration order, and dir_ reads
    // tmp_.path().
    testing_support::TempDir tmp_{"veldor-ini"};
    const fs::path dir_ = tmp_.path();
};

// Sections and keys match without regard to case. Spaces and tabs around names and values are
// trimmed, and a matching pair of quotes is removed while the spaces inside them stay. ';' starts
// a comment only at the start of a line. The first '=' splits key from value, and the first
// matching key wins. Only the first section with the name is searched, so a later duplicate [ui]
// is never read. Keys before any section belong to none.
TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo) {
    struct Case {
        const char* name;
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    for (const Case& c :
         {Case{"crlf", "[ui]\r\nlang=en\r\ntheme=3\r\n", "ui", "theme", "3"},
          Case{"bare lf", "[ui]\nlang=en\n", "ui", "lang", "en"},
          Case{"no final line end", "[ui]\nlang=de", "ui", "lang", "de"},
          Case{"spaces around equals", "[ui]\r\n  lang   =   fr  \r\n", "ui", "lang", "fr"},
          Case{"tabs", "\t[ui]\t\r\n\tlang\t=\tit\t\r\n", "ui", "lang", "it"},
          Case{"section case", "[UI]\r\nlang=es\r\n", "ui", "lang", "es"},
          Case{"key case", "[ui]\r\nLANG=pt\r\n", "ui", "lang", "pt"},
          Case{"comment line", "[ui]\r\n;lang=tr\r\nlang=zh\r\n", "ui", "lang", "zh"},
          Case{"commented key only", "[ui]\r\n; lang=tr\r\n", "ui", "lang", "<default>"},
          Case{"double quotes", "[ui]\r\nlang=\" en \"\r\n", "ui", "lang", " en "},
          Case{"single quotes", "[ui]\r\nlang='uk'\r\n", "ui", "lang", "uk"},
          Case{"unmatched quote kept", "[ui]\r\nlang=\"en\r\n", "ui", "lang", "\"en"},
          Case{"semicolon inside value kept", "[ui]\r\nlang=en ; note\r\n", "ui", "lang", "en ; note"},
          Case{"equals inside value", "[pacs]\r\nurl=http://h/?a=b\r\n", "pacs", "url", "http://h/?a=b"},
          Case{"empty value", "[ui]\r\nlang=\r\n", "ui", "lang", ""},
          Case{"first key wins", "[ui]\r\nlang=en\r\nlang=de\r\n", "ui", "lang", "en"},
          Case{"first section wins", "[ui]\r\n[x]\r\nlang=de\r\n[ui]\r\nlang=fr\r\n", "ui", "lang",
               "<default>"},
          Case{"key in another section", "[x]\r\nlang=en\r\n[ui]\r\ntheme=1\r\n", "ui", "lang", "<default>"},
          Case{"missing section", "[keys]\r\nopen=0x4F,0\r\n", "ui", "lang", "<default>"},
          Case{"key before any section", "lang=en\r\n[ui]\r\n", "ui", "lang", "<default>"},
          Case{"blank lines", "\r\n\r\n[ui]\r\n\r\nlang=en\r\n\r\n", "ui", "lang", "en"},
          Case{"utf-8 mark", "\xEF\xBB\xBF[ui]\r\nlang=en\r\n", "ui", "lang", "en"},
          Case{"utf-8 value", "[pacs]\r\nname=Иванов\r\n", "pacs", "name", "Иванов"},
          Case{"empty file", "", "ui", "lang", "<default>"}}) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the file, so no case depends on another. A limit of 100 is above
        // every expected value.
        EXPECT_EQ(vel::iniRead(write(c.file), c.section, c.key, "<default>", 100), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(vel::iniRead(dir_ / "none.ini", "ui", "lang", "auto", 15), "auto");
    EXPECT_EQ(vel::iniRead(dir_ / "no-folder" / "none.ini", "ui", "lang", "auto", 15), "auto");
}

// The limit counts characters, not bytes: three Cyrillic letters are kept whole although each
// takes two bytes in UTF-8. The default is cut too, so "automatic" at 4 gives "auto".
TEST_F(IniFileTest, CutsValuesToTheCharacterLimit) {
    const fs::path p = write("[ui]\r\nlang=abcdefghijklmnopqrstuvwxyz\r\nname=ЖЖЖЖ\r\n");
    EXPECT_EQ(vel::iniRead(p, "ui", "lang", "", 15), "abcdefghijklmno");
    EXPECT_EQ(vel::iniRead(p, "ui", "name", "", 3), "ЖЖЖ");
    EXPECT_EQ(vel::iniRead(p, "ui", "none", "automatic", 4), "auto");
}

// A new section is added after a blank line, and its key name may contain ':'.
TEST_F(IniFileTest, FirstWriteCreatesTheFileWithWindowsLineEnds) {
    const fs::path p = dir_ / "veldor.ini";
    ASSERT_TRUE(vel::iniWrite(p, "ui", "lang", "en"));
    EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\n");
    ASSERT_TRUE(vel::iniWrite(p, "ui", "theme", "3"));
    ASSERT_TRUE(vel::iniWrite(p, "keys", "tool:zoom", "0x4B,1"));
    EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\ntheme=3\r\n\r\n[keys]\r\ntool:zoom=0x4B,1\r\n");
    EXPECT_EQ(vel::iniRead(p, "keys", "tool:zoom", "", 79), "0x4B,1");
}

// A replaced line is rewritten as key=value with no spacing. It keeps the file's spelling of the
// key ("LANG" given, "lang" written). The file's line ends are reused. A new key goes after the
// section's last key, before the blank line, and a new section is appended after a blank line.
TEST_F(IniFileTest, WriteChangesOneLineAndKeepsTheRest) {
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    for (const Case& c :
         {Case{"replace keeps comments and spacing elsewhere",
               "; settings\r\n[ui]\r\n  lang = en\r\ntheme=1\r\n", "ui", "LANG", "de",
               "; settings\r\n[ui]\r\nlang=de\r\ntheme=1\r\n"},
          Case{"bare lf stays bare lf", "[ui]\nlang=en\n", "ui", "lang", "fr", "[ui]\nlang=fr\n"},
          Case{"new key after the section's last key", "[ui]\r\nlang=en\r\n\r\n[keys]\r\nopen=0x4F,0\r\n",
               "ui", "theme", "2", "[ui]\r\nlang=en\r\ntheme=2\r\n\r\n[keys]\r\nopen=0x4F,0\r\n"},
          Case{"new section at the end", "[ui]\r\nlang=en\r\n", "pacs", "host", "127.0.0.1",
               "[ui]\r\nlang=en\r\n\r\n[pacs]\r\nhost=127.0.0.1\r\n"},
          Case{"empty section header", "[ui]\r\n", "ui", "lang", "en", "[ui]\r\nlang=en\r\n"}}) {
        SCOPED_TRACE(c.name);
        const fs::path p = write(c.before);
        ASSERT_TRUE(vel::iniWrite(p, c.section, c.key, c.value));
        EXPECT_EQ(contents(p), c.after);
    }
}

// An explicit length is needed because the bytes hold a '\0', where a plain C-string would end.
// Adding "theme=2\r\n" (9 bytes) takes the file from 24 to 33 bytes.
TEST_F(IniFileTest, KeepsTheUtf8MarkOfTheFile) {
    // After the mark, bytes that would read as a UTF-16 mark must stay where they are.
    const fs::path p = write(std::string_view("\xEF\xBB\xBF\xFF\xFE\0M\r\n[ui]\r\nlang=en\r\n", 24));
    ASSERT_TRUE(vel::iniWrite(p, "ui", "theme", "2"));
    EXPECT_EQ(contents(p), std::string_view("\xEF\xBB\xBF\xFF\xFE\0M\r\n[ui]\r\nlang=en\r\ntheme=2\r\n", 33));
    EXPECT_EQ(vel::iniRead(p, "ui", "lang", "", 15), "en");
}

// Every case-insensitive match of the key is deleted, both tool:zoom and TOOL:ZOOM. Deleting an
// absent key still reports success. Deleting the section removes its header and keys but keeps the
// blank line before it.
TEST_F(IniFileTest, DeletesKeysAndSections) {
    const fs::path p =
        write("[ui]\r\nlang=en\r\n\r\n[keys]\r\ntool:zoom=0x4B,1\r\nTOOL:ZOOM=0x4C,0\r\nopen=0x4F,1\r\n");
    ASSERT_TRUE(vel::iniDeleteKey(p, "keys", "tool:zoom"));
    EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\n\r\n[keys]\r\nopen=0x4F,1\r\n");
    ASSERT_TRUE(vel::iniDeleteKey(p, "keys", "absent"));
    ASSERT_TRUE(vel::iniDeleteSection(p, "KEYS"));
    EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\n\r\n");
    EXPECT_EQ(vel::iniRead(p, "keys", "open", "none", 79), "none");
    EXPECT_EQ(vel::iniRead(p, "ui", "lang", "", 15), "en");
}

// All sections with the name, in any case, are removed.
TEST_F(IniFileTest, DeletingASectionRemovesItsDuplicatesToo) {
    const fs::path p = write("[keys]\r\nopen=0x4E,0\r\n[ui]\r\nlang=en\r\n[Keys]\r\nopen=0x4B,1\r\n");
    ASSERT_TRUE(vel::iniDeleteSection(p, "keys"));
    EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\n");
    EXPECT_EQ(vel::iniRead(p, "keys", "open", "none", 79), "none");
}

// Deletes on a missing file report success.
TEST_F(IniFileTest, DeletingFromAMissingFileCreatesNothing) {
    const fs::path p = dir_ / "keys.ini";
    EXPECT_TRUE(vel::iniDeleteKey(p, "keys", "open"));
    EXPECT_TRUE(vel::iniDeleteSection(p, "keys"));
    EXPECT_FALSE(fs::exists(p));
}

// Writing does not create missing folders.
TEST_F(IniFileTest, WriteFailsWhenTheFolderIsMissing) {
    EXPECT_FALSE(vel::iniWrite(dir_ / "absent" / "veldor.ini", "ui", "lang", "en"));
    EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

// Each rejected name or value would otherwise be read back as a new line, a comment, a section
// header or a different key/value split. Blank keys and empty sections are refused too, and the
// file stays byte for byte as it was.
TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldAddLines) {
    const fs::path p = write("[ui]\r\nlang=en\r\n");
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{"line break in value", "ui", "lang", "en\r\n[x]"},
                          Case{"line break in key", "ui", "a\nb", "1"},
                          Case{"equals in key", "ui", "a=b", "1"}, Case{"comment key", "ui", ";a", "1"},
                          Case{"bracket key", "ui", "[a", "1"}, Case{"bracket in section", "u]i", "a", "1"},
                          Case{"empty key", "ui", " ", "1"}, Case{"empty section", "", "a", "1"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(vel::iniWrite(p, c.section, c.key, c.value));
        EXPECT_EQ(contents(p), "[ui]\r\nlang=en\r\n");
    }
}

// 2 << 20 is 2,097,152 bytes of ';'. A file this large is neither read nor written, and its size
// stays the same.
TEST_F(IniFileTest, LeavesAnOversizedFileAlone) {
    std::string big = "[ui]\r\nlang=en\r\n" + std::string(2 << 20, ';');
    const fs::path p = write(big);
    EXPECT_EQ(vel::iniRead(p, "ui", "lang", "auto", 15), "auto");
    EXPECT_FALSE(vel::iniWrite(p, "ui", "lang", "de"));
    EXPECT_EQ(fs::file_size(p), big.size());
}

// "[ui]\r\na=Ж\r\n" as Notepad saves it in UTF-16 with a byte-order mark.
constexpr std::string_view kUtf16File("\xFF\xFE[\0u\0i\0]\0\r\0\n\0a\0=\0\x16\x04\r\0\n\0", 24);

// Case-insensitive lookup also works on UTF-16 input, and the value comes back as UTF-8.
TEST_F(IniFileTest, ReadsUtf16Files) { EXPECT_EQ(vel::iniRead(write(kUtf16File), "UI", "A", "", 15), "Ж"); }

// The rewritten file is UTF-8 without a mark. Its converted content is kept, and the new key is
// appended to the section.
TEST_F(IniFileTest, Utf16FileIsRewrittenAsUtf8WithItsContent) {
    const fs::path p = write(kUtf16File);
    ASSERT_TRUE(vel::iniWrite(p, "ui", "lang", "en"));
    EXPECT_EQ(contents(p), "[ui]\r\na=Ж\r\nlang=en\r\n");
}

} // namespace
