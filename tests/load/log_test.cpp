// The developer log: where it opens, rotation at 2 MiB, line format, cutting, UTF-8, threads.

#include "load/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a pid-named folder with exe and appdata subfolders. LOCALAPPDATA points at
// appdata, so the fallback log lands inside it. The log is closed first because openLogAt is
// ignored while a log is open.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vel::closeLog();
        dir_ = fs::temp_directory_path() / ("veldor-log-test-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "exe");
        fs::create_directories(dir_ / "appdata");
        setenv("LOCALAPPDATA", (dir_ / "appdata").c_str(), 1);
    }
    void TearDown() override {
        vel::closeLog();
        // Owner permissions are restored first because the fallback test may leave exe read-only,
        // which would block remove_all.
        fs::permissions(dir_ / "exe", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    fs::path exeLog() const { return dir_ / "exe" / "veldor.log"; }
    fs::path fallbackLog() const { return dir_ / "appdata" / "VELDOR" / "veldor.log"; }

    static std::vector<std::string> lines(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The message of a line after its timestamp prefix.
    static std::string message(const std::string& line) {
        static const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )");
        EXPECT_TRUE(std::regex_search(line, prefix)) << line;
        return line.size() >= 24 ? line.substr(24) : std::string();
    }

    fs::path dir_;
};

void writeFile(const fs::path& path, size_t size, char fill) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(size, fill);
    out.write(block.data(), std::streamsize(block.size()));
}

} // namespace

TEST_F(LogTest, OpensNextToTheExecutableFolderFirst) {
    vel::openLogAt(dir_ / "exe");
    EXPECT_EQ(vel::logPath(), exeLog());
    // logf takes printf-style arguments, and each call gives one line.
    vel::logf("--- сессия: pid %u, сборка %s %s ---", 42u, "Dec 13 2026", "18:00:00");
    const auto written = lines(exeLog());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(message(written[0]), "--- сессия: pid 42, сборка Dec 13 2026 18:00:00 ---");
}

// A log of exactly 2097152 bytes is appended to. One byte more is moved to veldor.log.old,
// replacing the 10-byte file already there, and a fresh log holds only the new line.
TEST_F(LogTest, RotatesOnlyAboveTwoMebibytes) {
    struct Case {
        const char* name;
        size_t size;
        bool rotated;
    };
    for (const Case& c : {Case{"exactly 2 MiB is appended to", 2097152, false},
                          Case{"one byte more is moved to .old", 2097153, true}}) {
        SCOPED_TRACE(c.name);
        vel::closeLog();
        fs::path old = exeLog();
        old += ".old";
        writeFile(old, 10, 'o');
        writeFile(exeLog(), c.size, 'x');
        vel::openLogAt(dir_ / "exe");
        vel::logf("line");
        vel::closeLog();
        EXPECT_EQ(fs::file_size(old), c.rotated ? c.size : 10u);
        // A 24-byte prefix, the 4 bytes of "line" and a newline: 29 bytes.
        const uintmax_t lineBytes = 24 + 4 + 1;
        EXPECT_EQ(fs::file_size(exeLog()), c.rotated ? lineBytes : c.size + lineBytes);
    }
}

// Each unusable first choice sends the log to LOCALAPPDATA/VELDOR, creating that folder if needed.
TEST_F(LogTest, FallsBackToTheApplicationDataFolder) {
    struct Case {
        const char* name;
        fs::path firstChoice;
    };
    writeFile(dir_ / "plainfile", 1, 'x');
    std::vector<Case> cases = {{"first choice is not a folder", dir_ / "plainfile"},
                               {"first choice missing", dir_ / "missing"}};
    // Root ignores permissions, so the read-only case is added only for other users.
    if (geteuid() != 0) { // permissions do not stop root
        fs::permissions(dir_ / "exe", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"read-only executable folder", dir_ / "exe"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::closeLog();
        vel::openLogAt(c.firstChoice);
        EXPECT_EQ(vel::logPath(), fallbackLog());
        vel::logf("fallback");
        ASSERT_FALSE(lines(fallbackLog()).empty());
        EXPECT_EQ(message(lines(fallbackLog()).back()), "fallback");
    }
}

// firstLogFolder picks the executable's folder unless it is named bin and has share/veldor beside
// it; then the app-data log is used, and nothing may be written into usr/bin.
TEST_F(LogTest, InstalledProgramLogsOnlyToTheApplicationDataFolder) {
    // <prefix>/bin with <prefix>/share/veldor is an installed copy; anything else is a build tree.
    struct Case {
        const char* name;
        fs::path exeDir;
        bool installed;
    };
    fs::create_directories(dir_ / "usr" / "bin");
    fs::create_directories(dir_ / "usr" / "share" / "veldor");
    fs::create_directories(dir_ / "build" / "bin");
    fs::create_directories(dir_ / "other" / "tools");
    fs::create_directories(dir_ / "other" / "share" / "veldor");
    for (const Case& c :
         {Case{"installed under a prefix", dir_ / "usr" / "bin", true},
          Case{"build tree without share/veldor", dir_ / "build" / "bin", false},
          Case{"share/veldor beside a folder not named bin", dir_ / "other" / "tools", false}}) {
        SCOPED_TRACE(c.name);
        vel::closeLog();
        vel::openLogAt(vel::firstLogFolder(c.exeDir));
        EXPECT_EQ(vel::logPath(), c.installed ? fallbackLog() : c.exeDir / "veldor.log");
    }
    EXPECT_FALSE(fs::exists(dir_ / "usr" / "bin" / "veldor.log"));
}

// With both the first choice and the app-data folder unusable, logPath stays empty and logf writes
// nothing.
TEST_F(LogTest, StaysOffWithoutAnyFolder) {
    setenv("LOCALAPPDATA", (dir_ / "plainfile").c_str(), 1);
    writeFile(dir_ / "plainfile", 1, 'x');
    vel::openLogAt(dir_ / "missing");
    EXPECT_TRUE(vel::logPath().empty());
    vel::logf("nowhere"); // silently dropped
}

// Messages are cut to 1023 UTF-16 units. A Cyrillic letter is one unit, so 1023 letters (2046
// bytes) remain. An emoji is two units, so 511 fit; the 512th would need unit 1024 and is dropped
// whole rather than halved.
TEST_F(LogTest, CutsLongMessagesToOneLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    std::string emoji;
    for (int i = 0; i < 600; ++i) emoji += "\xF0\x9F\x98\x80";
    std::string cyrillic;
    for (int i = 0; i < 1500; ++i) cyrillic += "я";
    const Case cases[] = {
        {"ASCII", std::string(2000, 'a'), std::string(1023, 'a')},
        {"two-byte characters count once", cyrillic, cyrillic.substr(0, 1023 * 2)},
        {"surrogate pairs are never split", emoji, emoji.substr(0, 511 * 4)},
        {"short message unchanged", "Ошибка чтения: /tmp/файл.dcm", "Ошибка чтения: /tmp/файл.dcm"},
    };
    vel::openLogAt(dir_ / "exe");
    for (const Case& c : cases) vel::logf("%s", c.text.c_str());
    const auto written = lines(exeLog());
    ASSERT_EQ(written.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(message(written[i]), cases[i].expected);
    }
}

// Four threads each write 400 lines. Every line must match the full shape, so no line is cut into
// or merged with another, and all 1600 distinct messages must appear.
TEST_F(LogTest, ConcurrentWritersNeverInterleave) {
    vel::openLogAt(dir_ / "exe");
    constexpr int kThreads = 4, kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                vel::logf("поток %d строка %d %s", t, i, std::string(100, 'z').c_str());
        });
    for (auto& th : threads) th.join();
    std::set<std::string> seen;
    const std::regex shape(R"(^поток \d строка \d+ z{100}$)");
    for (const std::string& line : lines(exeLog())) {
        const std::string m = message(line);
        EXPECT_TRUE(std::regex_match(m, shape)) << m;
        seen.insert(m);
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}

// The second open is ignored while the first log stays open.
TEST_F(LogTest, OpensOnlyOnce) {
    vel::openLogAt(dir_ / "exe");
    vel::openLogAt(dir_ / "other");
    EXPECT_EQ(vel::logPath(), exeLog());
}
