// Arbitrary bytes as a QIDO-RS answer: the study list of a search and the instance count that
// sizes a retrieve's progress.

#include "net/dicomweb.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<pacs::StudyRecord> studies;
    // Each study is an object of at least two bytes.
    if (pacs::parseStudiesJson(text, studies) && studies.size() > size / 2) __builtin_trap();
    if (pacs::studyInstanceCount(text) < 0) __builtin_trap();
    return 0;
}
