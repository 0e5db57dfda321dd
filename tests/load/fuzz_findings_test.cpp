// The inputs the fuzz targets of the settings readers found faults with (fuzz/regressions/TARGET),
// replayed through the real reader: each must now behave as the target demands.

#include "load_fixtures.h"
#include "test_data.h"

#include "load/ini_file.h"

#include <gtest/gtest.h>

#include <functional>

using namespace loadtest;

namespace {

// keys_ini_fuzz: a binding written into whatever the file held reads back as written.
void bindingSurvivesTheFile(const std::vector<uint8_t>& bytes, const fs::path& dir) {
    const fs::path file = dir / "keys.ini";
    writeBytes(file, bytes);
    ASSERT_TRUE(vel::iniWrite(file, "keys", "open", "0x1,1"));
    EXPECT_EQ(vel::iniRead(file, "keys", "open", "", 79), "0x1,1");
}

} // namespace

TEST(FuzzFindings, SettingsFilesReplayClean) {
    struct Target {
        const char* name;
        std::function<void(const std::vector<uint8_t>&, const fs::path&)> replay;
    };
    const Target targets[] = {{"keys_ini_fuzz", bindingSurvivesTheFile}};
    TempDir dir;
    for (const Target& t : targets) {
        const fs::path inputs = testing_support::sourceDir() / "fuzz" / "regressions" / t.name;
        ASSERT_TRUE(fs::is_directory(inputs)) << inputs;
        for (const auto& e : fs::directory_iterator(inputs)) {
            SCOPED_TRACE(e.path().string());
            t.replay(readBytes(e.path()), dir.path());
        }
    }
}
