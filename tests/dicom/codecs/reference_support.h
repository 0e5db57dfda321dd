#pragma once
// Helpers of the decoding tests that compare with outside tools: temporary folders, running a
// command, reading files and the flat JSON lines reference_frames.py prints.

#include "test_data.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace codectest {

namespace fs = std::filesystem;

using testing_support::TempDir;

inline std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command quietly; true when it exits with 0.
inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream f(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
}

// The text of a field of a flat JSON object (strings without escapes, numbers, booleans).
inline std::string jsonField(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return {};
    size_t begin = at + tag.size();
    if (line[begin] == '"') return line.substr(begin + 1, line.find('"', begin + 1) - begin - 1);
    const size_t end = line.find_first_of(",}", begin);
    return line.substr(begin, end - begin);
}

// The Python helpers beside this file.
inline fs::path scriptPath(const char* name) { return fs::path(CODEC_TEST_SCRIPTS) / name; }
inline fs::path referenceScript() { return scriptPath("reference_frames.py"); }

// Runs reference_frames.py on `files`; its JSON lines, one per file in order.
inline std::vector<std::string> referenceFrames(const std::vector<fs::path>& files, const fs::path& out) {
    std::string command = "/usr/bin/python3 " + quoted(referenceScript()) + " " + quoted(out);
    for (const fs::path& f : files) command += " " + quoted(f);
    const fs::path manifest = out / "manifest.jsonl";
    std::system((command + " > " + quoted(manifest) + " 2>/dev/null").c_str());
    return readLines(manifest);
}

} // namespace codectest
