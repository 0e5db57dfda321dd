#pragma once
// A file written completely or not at all: the bytes go into a temporary file in the target's
// folder, which replaces the target only once every byte was written and the file closed.

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

namespace vel {

class AtomicFile {
  public:
    // `ownerOnly`: the file is readable and writable by its owner only, from before its first byte.
    explicit AtomicFile(std::filesystem::path target, bool ownerOnly = false);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // False once any write failed; later writes are skipped.
    bool write(std::span<const uint8_t> bytes);
    // Closes the temporary file and renames it over the target; false (target untouched) when
    // anything failed.
    bool commit();
    // The system's error code of the first failure (EIO when the system gave none); 0 before any.
    int error() const { return error_; }

  private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int error_ = 0;

    void fail(int code);
};

// Writes the bytes as one file through AtomicFile.
bool writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         bool ownerOnly = false);
bool writeFileAtomically(const std::filesystem::path& target, std::string_view text, bool ownerOnly = false);

} // namespace vel
