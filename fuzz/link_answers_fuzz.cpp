// Fuzz target: the readers of outside answers in the link download (a cloud page, an API answer, an
// address) and the archive entry-name rule, which must never give a path outside the folder.

#include "net/link_download.h"
#include "net/link_job.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    vel::resolveCloudPage(bytes);
    std::string value;
    vel::findQuotedValue(bytes, "href", 0, value);
    const std::string name = vel::linkFileName(text);
    if (name.find_first_of("/\\") != std::string::npos) std::abort();
    const std::filesystem::path entry = vel::safeEntryPath(text);
    if (entry.is_absolute()) std::abort();
    for (const auto& part : entry)
        if (part == "..") std::abort();
    vel::googleFileId(text);
    vel::percentEncode(text);
    return 0;
}
