/*
 * Wraps libzip to read archives from memory or from a file, and to write new archives. ZipArchive
 * owns a zip_t opened read-only. stat reads an entry's name, size and method, and extract and
 * extractTo read an entry in 1 MiB chunks against the caller's byte budget, which only a success
 * lowers. ZipWriter adds entries from files or from byte strings that it keeps alive until close.
 * close writes the archive and can report progress; destroying a writer that was never closed
 * discards the archive.
 */
#include "load/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <new>

namespace vel {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr uint64_t kReserveMax = 64u << 20;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

std::unique_ptr<ZipArchive> ZipArchive::openMemory(std::span<const uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // The error details are not passed on, so they are released at once. A null source means the
    // buffer could not be wrapped.
    zip_error_fini(&error);
    if (!source) return nullptr;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // On failure the source is freed here, because no archive took it over.
        zip_source_free(source);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
    return archive ? std::unique_ptr<ZipArchive>(new ZipArchive(archive)) : nullptr;
}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

uint64_t ZipArchive::entryCount() const {
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    return n > 0 ? uint64_t(n) : 0;
}

bool ZipArchive::stat(uint64_t index, ZipEntry& entry) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, 0, &st) != 0) return false;
    // An entry without a name counts as a failure.
    if (!(st.valid & ZIP_STAT_NAME) || !st.name) return false;
    entry.name = st.name;
    // A trailing slash marks a directory entry. An unknown size or method reads as 0.
    entry.directory = !entry.name.empty() && entry.name.back() == '/';
    entry.size = (st.valid & ZIP_STAT_SIZE) ? uint64_t(st.size) : 0;
    entry.method = (st.valid & ZIP_STAT_COMP_METHOD) ? uint16_t(st.comp_method) : 0;
    return true;
}

bool ZipArchive::locate(const std::string& name, uint64_t& index) const {
    const zip_int64_t found = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (found < 0) return false;
    index = uint64_t(found);
    return true;
}

bool ZipArchive::extract(uint64_t index, std::vector<uint8_t>& out, uint64_t& budget) const {
    ZipEntry entry;
    // An entry larger than the remaining budget is refused before any byte is read; with 10 MiB
    // left, a 12 MiB entry fails.
    if (!stat(index, entry) || entry.size > budget) return false;
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, index, 0));
    if (!file) return false;
    try {
        // The stated size is trusted for reserving only up to a bound; the data decide the rest.
        out.clear();
        // Reserving at most 64 MiB stops a forged size from allocating everything up front. Beyond
        // that, the buffer grows one chunk at a time, only as data arrive.
        out.reserve(size_t(std::min<uint64_t>(entry.size, kReserveMax)));
        while (out.size() < entry.size) {
            const size_t have = out.size();
            const size_t step = size_t(std::min<uint64_t>(kChunk, entry.size - have));
            out.resize(have + step);
            const zip_int64_t n = zip_fread(file.get(), out.data() + have, step);
            // A short read shrinks the buffer to the bytes received, and the loop asks again. Zero
            // bytes or an error before the stated size fails the entry.
            if (n <= 0) return false;
            out.resize(have + size_t(n));
        }
        // Reading past the end checks that nothing follows and, in libzip, the CRC.
        uint8_t probe;
        if (zip_fread(file.get(), &probe, 1) != 0) return false;
    } catch (const std::bad_alloc&) {
        // When allocation fails, the buffer is released and the budget stays as it was.
        out = {};
        return false;
    }
    // Only a complete entry that passed the end check lowers the budget.
    budget -= out.size();
    return true;
}

bool ZipArchive::extractTo(uint64_t index, const std::function<bool(std::span<const uint8_t>)>& sink,
                           uint64_t& budget) const {
    ZipEntry entry;
    if (!stat(index, entry) || entry.size > budget) return false;
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, index, 0));
    if (!file) return false;
    // One 1 MiB buffer is reused for every chunk. The sink sees each chunk only until the next
    // read, and it stops the extraction by returning false.
    std::vector<uint8_t> chunk(kChunk);
    uint64_t done = 0;
    while (done < entry.size) {
        const size_t step = size_t(std::min<uint64_t>(kChunk, entry.size - done));
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), step);
        if (n <= 0 || !sink(std::span<const uint8_t>(chunk.data(), size_t(n)))) return false;
        done += uint64_t(n);
    }
    uint8_t probe;
    if (zip_fread(file.get(), &probe, 1) != 0) return false;
    // When a read or the sink fails, the budget stays as it was, even though some chunks have
    // already been passed on.
    budget -= done;
    return true;
}

std::string ZipArchive::errorText() const {
    const char* text = zip_strerror(archive_);
    return text ? text : "";
}

std::unique_ptr<ZipWriter> ZipWriter::create(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive when the file already exists.
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    return archive ? std::unique_ptr<ZipWriter>(new ZipWriter(archive)) : nullptr;
}

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

// Each entry is stored with deflate at the given level; a negative index from zip_file_add fails
// here.
bool ZipWriter::setLevel(int64_t index, int level) {
    return index >= 0 &&
           zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) == 0;
}

bool ZipWriter::addFile(const std::string& name, const std::filesystem::path& source, int level) {
    if (!archive_) return false;
    zip_source_t* src = zip_source_file(archive_, source.string().c_str(), 0, -1);
    if (!src) return false;
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return false;
    }
    return setLevel(index, level);
}

bool ZipWriter::addBytes(const std::string& name, std::string bytes, int level) {
    if (!archive_) return false;
    // Each byte string moves into its own heap string that the writer owns, because the buffer
    // source reads it later when the archive is written. The unique_ptr keeps the data's address
    // fixed while buffers_ grows.
    buffers_.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& held = *buffers_.back();
    zip_source_t* src = zip_source_buffer(archive_, held.data(), held.size(), 0);
    if (!src) return false;
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return false;
    }
    return setLevel(index, level);
}

namespace {

// Forwards libzip's C callback to the std::function passed in through `user`.
void onCloseProgress(zip_t*, double done, void* user) {
    (*static_cast<const std::function<void(double)>*>(user))(done);
}

} // namespace

bool ZipWriter::close(const std::function<void(double)>& progress) {
    if (!archive_) return false;
    // The callback points at `progress`, which lives only for this call, so it is unregistered
    // again when closing fails.
    if (progress)
        zip_register_progress_callback_with_state(archive_, 0.01, onCloseProgress, nullptr,
                                                  const_cast<std::function<void(double)>*>(&progress));
    const bool ok = zip_close(archive_) == 0;
    // On success libzip has freed the archive, so the pointer is cleared and the destructor skips
    // zip_discard. On failure the archive stays open, and close can be called again.
    if (ok)
        archive_ = nullptr;
    else
        zip_register_progress_callback_with_state(archive_, 0.01, nullptr, nullptr, nullptr);
    return ok;
}

} // namespace vel
