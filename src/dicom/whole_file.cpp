/*
 * Reads a file's bytes in one piece, opening it at its end to learn the size.
 */
#include "dicom/whole_file.h"

#include <fstream>
#include <new>

namespace vel {

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    // An empty file, or a failed size query, counts as failure.
    if (size <= 0) return false;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) { return false; }
    file.seekg(0);
    // Succeeds only when every byte was read.
    return file.read(reinterpret_cast<char*>(bytes.data()), size) && file.gcount() == size;
}

} // namespace vel
