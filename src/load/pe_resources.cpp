/*
 * Finds one resource's bytes inside an in-memory PE image, checking every offset it reads.
 * readHeaders checks the signatures, reads the resource directory's RVA from the optional header
 * and collects the section table. PeImage::offsetOf maps an RVA to a file offset inside one
 * section's raw data. findPeResource cuts out the resource tree, bounded by the section that holds
 * its root, and walks it three levels deep with ResourceTree::find: the type, then the id, then
 * the first language. It ends at a data entry whose RVA and size are mapped back into the image.
 * Every read goes through Bytes, so a bad value gives nullopt rather than a read outside the
 * buffer.
 */
#include "load/pe_resources.h"
#include "dicom/byte_order.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

constexpr uint32_t kDosLfanewOffset = 0x3C;
constexpr uint32_t kCoffHeaderSize = 20;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;

// Little-endian reads that fail instead of reading past the end.
struct Bytes {
    std::span<const uint8_t> b;
    // Comparing n with size - offset, after checking offset, means offset + n is never computed
    // and cannot overflow. For a size of 100, has(98, 2) is true and has(99, 2) is false.
    bool has(uint64_t offset, uint64_t n) const { return offset <= b.size() && n <= b.size() - offset; }
    bool u16(uint64_t offset, uint16_t& v) const {
        if (!has(offset, 2)) return false;
        v = getU16le(b.data() + offset);
        return true;
    }
    bool u32(uint64_t offset, uint32_t& v) const {
        if (!has(offset, 4)) return false;
        v = getU32le(b.data() + offset);
        return true;
    }
};

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct PeImage {
    Bytes file;
    std::vector<Section> sections;
    uint32_t resourceRva = 0;

    // File offset of an RVA with `n` bytes behind it inside one section's raw data.
    std::optional<uint64_t> offsetOf(uint32_t rva, uint64_t n) const {
        for (const Section& s : sections) {
            // Only bytes present in the file count, so an RVA in a section's virtual tail past
            // rawSize moves on to the next section. Example: a section at 0x1000 with rawSize
            // 0x200 stored at 0x400 maps rva 0x1010 with n 16 to offset 0x410.
            if (rva < s.virtualAddress) continue;
            const uint64_t delta = rva - s.virtualAddress;
            if (delta >= s.rawSize || n > s.rawSize - delta) continue;
            const uint64_t offset = uint64_t(s.rawOffset) + delta;
            if (file.has(offset, n)) return offset;
        }
        return std::nullopt;
    }
};

bool readHeaders(std::span<const uint8_t> image, PeImage& pe) {
    pe.file.b = image;
    const Bytes& f = pe.file;
    uint32_t lfanew = 0, signature = 0;
    uint16_t mz = 0, sectionCount = 0, optionalSize = 0, magic = 0;
    // lfanew, read from the DOS header at 0x3C, is the file offset of the PE signature; both
    // signatures must match before anything else is read.
    if (!f.u16(0, mz) || mz != 0x5A4D || !f.u32(kDosLfanewOffset, lfanew)) return false;
    if (!f.u32(lfanew, signature) || signature != 0x00004550) return false;
    const uint64_t coff = uint64_t(lfanew) + 4;
    // The section count and the optional header's size lie 2 and 16 bytes into the COFF header,
    // which follows the 4-byte signature.
    if (!f.u16(coff + 2, sectionCount) || !f.u16(coff + 16, optionalSize)) return false;
    const uint64_t optional = coff + kCoffHeaderSize;
    if (!f.u16(optional, magic) || (magic != kPe32Magic && magic != kPe32PlusMagic)) return false;
    // The data-directory count lies 92 bytes into a PE32 optional header and 108 bytes into a
    // PE32+ one. The directory array of 8-byte entries follows the count, so the resource entry
    // (index 2) starts 4 + 16 bytes past it.
    const uint64_t countOffset = optional + (magic == kPe32Magic ? 92 : 108);
    uint32_t directoryCount = 0;
    if (!f.u32(countOffset, directoryCount) || directoryCount <= kResourceDirectoryIndex) return false;
    const uint64_t resourceEntry = countOffset + 4 + 8 * kResourceDirectoryIndex;
    // The resource entry must also lie inside the optional header's stated size, not just inside
    // the file.
    if (resourceEntry + 8 > optional + optionalSize || !f.u32(resourceEntry, pe.resourceRva)) return false;
    const uint64_t table = optional + optionalSize;
    // The whole section table is checked once here, so the unchecked reads in the loop below stay
    // in range.
    if (!f.has(table, uint64_t(sectionCount) * kSectionHeaderSize)) return false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t h = table + uint64_t(i) * kSectionHeaderSize;
        Section s{};
        f.u32(h + 8, s.virtualSize);
        f.u32(h + 12, s.virtualAddress);
        f.u32(h + 16, s.rawSize);
        f.u32(h + 20, s.rawOffset);
        pe.sections.push_back(s);
    }
    // A zero RVA means the image has no resource directory.
    return pe.resourceRva != 0;
}

// The resource directory as offsets relative to its own start, bounded by its section's raw data.
struct ResourceTree {
    Bytes tree;

    bool nameMatches(uint32_t nameOffset, std::string_view name) const {
        uint16_t length = 0;
        // A name is stored as a 16-bit length followed by that many UTF-16 units. Each byte of
        // `name` is compared with one unit, with ASCII letters folded to upper case.
        if (!tree.u16(nameOffset, length) || length != name.size()) return false;
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t c = 0;
            if (!tree.u16(nameOffset + 2 + 2ull * i, c)) return false;
            const auto upper = [](uint16_t x) { return x >= 'a' && x <= 'z' ? uint16_t(x - 32) : x; };
            if (upper(c) != upper(uint8_t(name[i]))) return false;
        }
        return true;
    }

    // The target of the entry matching (id or name) in the directory at `dir`; the first entry when
    // `any` is set. Bit 31 of the result marks a sub-directory.
    std::optional<uint32_t> find(uint32_t dir, uint16_t id, std::string_view name, bool any) const {
        uint16_t named = 0, numbered = 0;
        if (!tree.u16(uint64_t(dir) + 12, named) || !tree.u16(uint64_t(dir) + 14, numbered))
            return std::nullopt;
        const uint64_t first = uint64_t(dir) + kDirectoryHeaderSize;
        // Named entries come before numbered ones, and both groups are scanned as one run. The
        // isName test keeps an id search from matching a named entry, and a name search from
        // matching a numbered one.
        for (uint32_t i = 0; i < uint32_t(named) + numbered; ++i) {
            uint32_t key = 0, target = 0;
            const uint64_t e = first + uint64_t(i) * kDirectoryEntrySize;
            if (!tree.u32(e, key) || !tree.u32(e + 4, target)) return std::nullopt;
            const bool isName = key & kHighBit;
            // An empty name means the entry is matched by numeric id. Otherwise the key's low 31
            // bits are the offset of its name string within the tree.
            const bool match = any || (name.empty() ? !isName && (key & 0xFFFF) == id
                                                    : isName && nameMatches(key & ~kHighBit, name));
            if (match) return target;
        }
        return std::nullopt;
    }
};

std::optional<uint32_t> subdirectory(std::optional<uint32_t> target) {
    if (!target || !(*target & kHighBit)) return std::nullopt;
    return *target & ~kHighBit;
}

} // namespace

std::optional<std::span<const uint8_t>> findPeResource(std::span<const uint8_t> image,
                                                       const PeResourceType& type, uint16_t id) {
    PeImage pe;
    if (!readHeaders(image, pe)) return std::nullopt;
    const std::optional<uint64_t> root = pe.offsetOf(pe.resourceRva, kDirectoryHeaderSize);
    if (!root) return std::nullopt;
    // The tree runs to the end of the section that holds its root.
    uint64_t treeSize = 0;
    for (const Section& s : pe.sections)
        if (pe.resourceRva >= s.virtualAddress && pe.resourceRva - s.virtualAddress < s.rawSize)
            treeSize = s.rawSize - (pe.resourceRva - s.virtualAddress);
    // The clamp keeps the subspan inside the image even when the section's raw size claims more.
    treeSize = std::min<uint64_t>(treeSize, image.size() - *root);
    const ResourceTree tree{{image.subspan(size_t(*root), size_t(treeSize))}};

    // The first two levels must lead to sub-directories. The language level must not, because it
    // points at a data entry.
    const auto types = subdirectory(tree.find(0, type.id, type.name, false));
    const auto names = types ? subdirectory(tree.find(*types, id, {}, false)) : std::nullopt;
    const auto language = names ? tree.find(*names, 0, {}, true) : std::nullopt;
    if (!language || (*language & kHighBit)) return std::nullopt;
    uint32_t dataRva = 0, size = 0;
    // The 16-byte data entry holds the resource's RVA and size. offsetOf then requires all `size`
    // bytes to lie within one section's raw data.
    if (!tree.tree.has(*language, kDataEntrySize) || !tree.tree.u32(*language, dataRva) ||
        !tree.tree.u32(uint64_t(*language) + 4, size))
        return std::nullopt;
    const std::optional<uint64_t> data = pe.offsetOf(dataRva, size);
    if (!data) return std::nullopt;
    return image.subspan(size_t(*data), size);
}

} // namespace vel
