// What the order and mask services send back: the upload's answer (its job id becomes part of the
// polling address, its start part of a message) and the polled mask file, imported as the order
// dialog does once it closes.

#include "net/case_upload.h"
#include "net/order_workers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kUploadUrl = "https://orders.example/mask/";
constexpr const char* kPollPrefix = "https://orders.example/mask/";

const vel::Volume& volume() {
    static const vel::Volume v = [] {
        vel::Volume v;
        v.sizeX = 8;
        v.sizeY = 6;
        v.sizeZ = 4;
        v.voxels.assign(v.voxelCount(), 0);
        return v;
    }();
    return v;
}

// The job id may hold anything; the polling address must stay on the service's host and path.
void checkPollUrl(const std::string& body) {
    const std::string id = vel::smartFillJobId(body);
    if (id.empty()) return;
    const std::string url = vel::smartFillPollUrl(kUploadUrl, id);
    if (url.rfind(kPollPrefix, 0) != 0) __builtin_trap();
    if (url.find_first_of("/?#@ ", std::string_view(kPollPrefix).size()) != std::string::npos)
        __builtin_trap();
    std::string normalised;
    if (url.size() <= 1024 && !vel::normaliseServiceUrl(url, "/", normalised)) __builtin_trap();
}

// The start of an answer shown to the user: a prefix within the limit that loses at most the three
// bytes of a character it would cut, and never cuts one whose lead byte it holds.
void checkPrefix(const std::string& body, size_t limit) {
    const std::string cut = vel::utf8Prefix(body, limit);
    if (body.size() <= limit ? cut != body : cut.size() > limit || cut.size() + 3 < limit) __builtin_trap();
    if (body.compare(0, cut.size(), cut) != 0) __builtin_trap();
    if (cut.size() == body.size() || (uint8_t(body[cut.size()]) & 0xC0) != 0x80) return;
    for (size_t i = cut.size() >= 3 ? cut.size() - 3 : 0; i < cut.size(); ++i)
        if (uint8_t(body[i]) >= 0xC0) __builtin_trap();
}

void importMask(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
        ("veldor-mask-fuzz-" + std::to_string(getpid()) + ".nii.gz");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    vel::Mask mask;
    bool showContour = false;
    std::string status;
    const bool ok = vel::applySmartFillMask(file, mask, volume(), showContour, status);
    if (ok && mask.bytes.size() != volume().voxelCount()) __builtin_trap();
    if (!ok && (status.empty() || !mask.bytes.empty())) __builtin_trap();
    if (std::filesystem::exists(file)) __builtin_trap(); // the receiver's file is always removed
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    checkPollUrl(body);
    checkPrefix(body, 120);
    checkPrefix(body, 200);
    importMask(data, size);
    return 0;
}
