// veldor-cli info: one JSON line per file, byte strings trimmed and escaped, exit code.

#include "dicom_builder.h"
#include "flat_json.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace dicomtest;
namespace fs = std::filesystem;

namespace {

struct CliRun {
    // Stays −1 when the process could not be started or did not exit normally.
    int exitCode = -1;
    std::vector<std::string> lines;
};

CliRun info(const std::vector<fs::path>& files) {
    // The program and each path are wrapped in single quotes so that spaces survive the shell.
    std::string command = std::string("'") + VELDOR_CLI + "' info";
    for (const fs::path& f : files) command += " '" + f.string() + "'";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        // fgets keeps the newline, which is stripped so lines compare as plain text.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class CliInfoTest : public ::testing::Test {
  protected:
    fs::path write(const char* name, const Bytes& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // tmp_ is declared before dir_, so it already exists when dir_ is initialised from its path.
    testing_support::TempDir tmp_{"veldor-cli-info"};
    const fs::path dir_ = tmp_.path();
};

} // namespace

TEST_F(CliInfoTest, PrintsTrimmedEscapedTextAndFingerprint) {
    DatasetBuilder b;
    // A value padded with spaces and NUL bytes is expected back as "AXIAL".
    b.element(0x0008, 0x103E, "LO", std::string("AXIAL \0\0", 8));
    b.element(0x0010, 0x0010, "PN", "\xc8\xe2\xe0\xed\xee\xe2 "); // windows-1251, not UTF-8
    b.text(0x0020, 0x000E, "UI", "1.2.3").imageHeader(1, 2, 8).pixels({0x61, 0x62});
    const CliRun run = info({write("image.dcm", b.bytes())});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.lines[0].find("\"patientName\":\"\\u00c8\\u00e2\\u00e0\\u00ed\\u00ee\\u00e2\""),
              std::string::npos)
        << run.lines[0];
    const auto record = parseFlatJson(run.lines[0]);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->at("ok"), "true");
    EXPECT_EQ(record->at("seriesDescription"), "AXIAL");
    EXPECT_EQ(record->at("seriesUid"), "1.2.3");
    // The dataset has no image position element, so all three coordinates print as 0.
    EXPECT_EQ(record->at("imagePosition"), "[0,0,0]");
    // SHA-256 of "ab", the two 8-bit pixels.
    EXPECT_EQ(record->at("pixelsSha256"), "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
}

TEST_F(CliInfoTest, ExitsWithOneWhenAnyFileFails) {
    // A valid file, ten zero bytes, and a path that does not exist. The output has one line per
    // file, in the given order, and the exit code is 1 because at least one file failed.
    const fs::path good = write("good.dcm", greyImage(1, 1, samples16({7})));
    const fs::path bad = write("bad.dcm", Bytes(10, 0));
    const CliRun run = info({good, bad, dir_ / "missing.dcm"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    const char* reasons[] = {"", "no pixel data", "no such file"};
    for (size_t i = 0; i < 3; ++i) {
        const auto record = parseFlatJson(run.lines[i]);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->at("error"), reasons[i]);
        // The valid file's record is only checked for an empty error.
        if (i == 0) continue;
        EXPECT_EQ(record->at("ok"), "false");
        EXPECT_EQ(record->at("pixelsSha256"), "");
    }
}
