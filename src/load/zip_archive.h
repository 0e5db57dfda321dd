#pragma once
// Reading ZIP archives, from memory or from a file; the one place that talks to libzip.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct zip;

namespace vel {

struct ZipEntry {
    std::string name; // UTF-8 (names not marked UTF-8 are converted from the DOS code page)
    bool directory = false;
    uint64_t size = 0;   // uncompressed size as the archive states it
    uint16_t method = 0; // compression method of the entry's header (0 stored, 8 deflated)
};

class ZipArchive {
  public:
    // The bytes are borrowed and must outlive the archive. Null when they are not a readable archive.
    static std::unique_ptr<ZipArchive> openMemory(std::span<const uint8_t> bytes);
    static std::unique_ptr<ZipArchive> openFile(const std::filesystem::path& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    uint64_t entryCount() const;
    bool stat(uint64_t index, ZipEntry& entry) const;
    // The first entry whose stored name equals `name` byte for byte (case-sensitive, no conversion).
    bool locate(const std::string& name, uint64_t& index) const;
    // Extracts one entry whole into `out`; false when it is damaged, its data disagree with its stated
    // size or check sum, or it would take more than `budget` bytes. The bytes extracted are taken from
    // the budget.
    bool extract(uint64_t index, std::vector<uint8_t>& out, uint64_t& budget) const;
    // Hands one entry to `sink` piece by piece, so that large entries never sit in memory whole; false
    // as for extract, or when the sink refuses a piece. The bytes handed over are taken from the budget.
    bool extractTo(uint64_t index, const std::function<bool(std::span<const uint8_t>)>& sink,
                   uint64_t& budget) const;
    // The library's text for the last failure on this archive.
    std::string errorText() const;

  private:
    explicit ZipArchive(zip* archive) : archive_(archive) {}
    zip* archive_;
};

// Writes a new archive to a file. Files added are read from disk only while the archive is written,
// so an archive of gigabytes never sits in memory.
class ZipWriter {
  public:
    // Null when the file cannot be created (an existing file is replaced).
    static std::unique_ptr<ZipWriter> create(const std::filesystem::path& path);
    ~ZipWriter(); // discards an archive not closed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Deflated at `level` (1 fastest ... 9 smallest); false when the library refuses the entry.
    bool addFile(const std::string& name, const std::filesystem::path& source, int level);
    bool addBytes(const std::string& name, std::string bytes, int level);
    // Writes the archive; `progress` gets the fraction done (0..1) as it goes.
    bool close(const std::function<void(double)>& progress = {});

  private:
    explicit ZipWriter(zip* archive) : archive_(archive) {}
    bool setLevel(int64_t index, int level);
    zip* archive_;
    std::vector<std::unique_ptr<std::string>> buffers_; // bytes the library reads at close
};

} // namespace vel
