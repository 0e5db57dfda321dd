// The inputs the fuzz targets of the network answers found faults with (fuzz/regressions/TARGET),
// replayed through the real reader: each must now behave as the target demands.

#include "test_data.h"

#include "net/case_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// order_answers_fuzz: the start of a service's answer shown in a message keeps all but at most the
// three bytes of a character it would cut, whatever the bytes.
void answerStartKeepsItsBytes(const std::string& body) {
    for (size_t limit : {120u, 200u}) {
        const std::string cut = vel::utf8Prefix(body, limit);
        EXPECT_EQ(body.compare(0, cut.size(), cut), 0);
        EXPECT_GE(cut.size() + 3, std::min(limit, body.size()));
        EXPECT_LE(cut.size(), limit);
    }
}

} // namespace

TEST(FuzzFindings, NetworkAnswersReplayClean) {
    struct Target {
        const char* name;
        std::function<void(const std::string&)> replay;
    };
    const Target targets[] = {{"order_answers_fuzz", answerStartKeepsItsBytes}};
    for (const Target& t : targets) {
        const fs::path inputs = testing_support::sourceDir() / "fuzz" / "regressions" / t.name;
        ASSERT_TRUE(fs::is_directory(inputs)) << inputs;
        for (const auto& e : fs::directory_iterator(inputs)) {
            SCOPED_TRACE(e.path().string());
            std::ifstream in(e.path(), std::ios::binary);
            t.replay({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        }
    }
}
