/*
 * Reads a file into a vector with one fread, sizing the buffer from the reported file size, and
 * maps open, allocation and short-read failures to distinct FileRead values.
 */
#include "load/file_bytes.h"

#include <cstdio>
#include <memory>
#include <new>

namespace vel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

FileRead readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t& size,
                       uint64_t& got) {
    size = got = 0;
    bytes.clear();
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.string().c_str(), "rb"));
    if (!f) return FileRead::CannotOpen;
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) return FileRead::CannotOpen;
    size = uint64_t(length);
    try {
        // Running out of memory, or a size beyond the vector's max_size, is reported as TooLarge
        // instead of being thrown.
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) { return FileRead::TooLarge; } catch (const std::length_error&) {
        return FileRead::TooLarge;
    }
    got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    // A file that shrank after file_size was taken reads short. Its partial bytes are dropped, and
    // got keeps the count.
    if (got < size) {
        bytes.clear();
        return FileRead::Short;
    }
    return FileRead::Ok;
}

} // namespace vel
