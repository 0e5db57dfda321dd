/*
 * Helpers shared by the loading tests: whole-file byte and text reads and writes, shell commands
 * through std::system, ZIP building by running a generated python zipfile script, and a minimal
 * PE32+ image carrying one resource. makeZip writes its script next to the target zip, runs it and
 * deletes it; the other helpers keep no state.
 */
#pragma once
// Small helpers the loading tests share: temporary folders, running tools, building ZIPs with
// python's zipfile, and PE files carrying one resource.

#include "temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace loadtest {

namespace fs = std::filesystem;

using testing_support::TempDir;

// Single quotes keep temporary paths containing spaces as one shell argument.
inline std::string shellQuote(const std::string& s) { return "'" + s + "'"; }

// Returns std::system's raw status; callers treat 0 as success.
inline int run(const std::string& command) { return std::system(command.c_str()); }

// A missing file gives an empty vector, since the stream reads nothing.
inline std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file; an empty view leaves a zero-byte file.
inline void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    writeBytes(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Zips members with Debian's python: "path" is stored under its file name, "name=path" under name.
inline bool makeZip(const fs::path& zip, const std::vector<std::string>& members) {
    const fs::path script = zip.string() + ".py";
    writeBytes(script,
               std::string_view("import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for m in sys.argv[2:]:\n"
                                "        name, _, path = m.partition('=')\n"
                                "        z.write(path or name, name if path else name.split('/')[-1])\n"));
    // python3 gets the script, then the zip path, then one quoted argument per member.
    std::string cmd = "/usr/bin/python3 " + shellQuote(script.string()) + " " + shellQuote(zip.string());
    for (const auto& m : members) cmd += " " + shellQuote(m);
    // The script is removed whether or not python succeeded.
    const bool ok = run(cmd) == 0;
    fs::remove(script);
    return ok;
}

// Writes little-endian; put32 is two put16 calls, low half first.
inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, uint16_t(v));
    put16(b, at + 2, uint16_t(v >> 16));
}

// A PE32+ image with one .rsrc section holding resource `id` of type RCDATA, or of the named type.
// Tree: root directory at 0x00, type directory at 0x18, name directory at 0x30, data entry at 0x48,
// then the type name and the payload.
inline std::vector<uint8_t> buildPe(const std::vector<uint8_t>& payload, uint16_t id,
                                    std::string_view typeName = {}) {
    // The resource section is mapped at RVA 0x1000 and stored at file offset 0x200. The PE header
    // starts at 0x40. 240 is the PE32+ optional header size with its 16 data directories. The high
    // bit of kSubdir marks an entry that points to a subdirectory.
    constexpr uint32_t kRsrcRva = 0x1000, kRawOffset = 0x200, kLfanew = 0x40, kOptionalSize = 240;
    constexpr uint32_t kSubdir = 0x80000000u, kNameAt = 0x58;
    std::vector<uint8_t> tree(kNameAt, 0);
    const bool named = !typeName.empty();
    // A name counts in the named-entry field at offset 12 and an id in the id field at 14. Each
    // directory is 16 bytes plus one 8-byte entry, which places the next level at 0x18, 0x30 and
    // then the data entry at 0x48.
    put16(tree, named ? 12 : 14, 1);
    put32(tree, 16, named ? kSubdir | kNameAt : 10u);
    put32(tree, 20, kSubdir | 0x18u);
    put16(tree, 0x18 + 14, 1);
    put32(tree, 0x28, id);
    put32(tree, 0x2C, kSubdir | 0x30u);
    put16(tree, 0x30 + 14, 1);
    put32(tree, 0x40, 1033);
    put32(tree, 0x44, 0x48u);
    if (named) {
        tree.resize(kNameAt + 2 + 2 * typeName.size());
        put16(tree, kNameAt, uint16_t(typeName.size()));
        // The type name is a length followed by UTF-16 units, each ASCII byte widened to two
        // bytes.
        for (size_t i = 0; i < typeName.size(); ++i) put16(tree, kNameAt + 2 + 2 * i, uint8_t(typeName[i]));
    }
    while (tree.size() % 8) tree.push_back(0);
    // The payload follows the padded tree, so its RVA is the section RVA plus the tree size at
    // this point.
    put32(tree, 0x48, kRsrcRva + uint32_t(tree.size()));
    put32(tree, 0x4C, uint32_t(payload.size()));
    tree.insert(tree.end(), payload.begin(), payload.end());

    std::vector<uint8_t> pe(kRawOffset, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    put32(pe, 0x3C, kLfanew);
    // Signature "PE\0\0"; the COFF header follows with machine 0x8664 and one section.
    put32(pe, kLfanew, 0x00004550);
    const size_t coff = kLfanew + 4;
    put16(pe, coff, 0x8664);
    put16(pe, coff + 2, 1);
    put16(pe, coff + 16, kOptionalSize);
    const size_t opt = coff + 20;
    put16(pe, opt, 0x20B);
    // 16 data directories; the resource directory is entry 2, at opt+112+2*8.
    put32(pe, opt + 108, 16);
    put32(pe, opt + 112 + 16, kRsrcRva);
    put32(pe, opt + 112 + 20, uint32_t(tree.size()));
    const size_t section = opt + kOptionalSize;
    std::copy_n(".rsrc", 5, pe.begin() + long(section));
    // Virtual size, virtual address, raw size and raw offset of .rsrc, all matching the tree
    // appended below.
    put32(pe, section + 8, uint32_t(tree.size()));
    put32(pe, section + 12, kRsrcRva);
    put32(pe, section + 16, uint32_t(tree.size()));
    put32(pe, section + 20, kRawOffset);
    pe.insert(pe.end(), tree.begin(), tree.end());
    return pe;
}

} // namespace loadtest
