#include "dicom/atomic_file.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace vel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A name beside the target that no other writer uses: process-unique counter plus random bits.
std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string tag =
        std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() & 0xFFFFFFFFu);
    std::filesystem::path tmp = path;
    tmp += ".~" + tag + ".tmp";
    return tmp;
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path tmp = temporarySibling(path);
    bool ok = false;
    {
        File f(std::fopen(tmp.string().c_str(), "wbx"));
        if (!f) return false;
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
        ok = std::fflush(f.get()) == 0 && ok;
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace vel
