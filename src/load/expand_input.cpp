#include "load/expand_input.h"

#include "load/cbct_package.h"
#include "load/file_bytes.h"
#include "load/folder_walk.h"
#include "load/log.h"
#include "load/text_fold.h"
#include "load/zip_archive.h"

#include <memory>
#include <system_error>

namespace vel {

namespace {

constexpr size_t kMaxEntryNameChars = 512;
// Archives at least this large are read from the file instead of being held in memory whole.
constexpr uint64_t kMemoryArchiveLimit = uint64_t(1) << 31;
// Deflate cannot expand data more than about 1032 times; more than that is not justified by the input.
constexpr uint64_t kMaxExpansion = 1100;

// Longer than 4 characters and ending in the extension, ignoring case.
bool hasExtension(const std::string& name, const char* ext) {
    return name.size() > 4 && endsWithIgnoringCase(name, ext);
}

// At most kMaxEntryNameChars code points of a UTF-8 name.
std::string cutName(const std::string& name) {
    size_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if ((uint8_t(name[i]) & 0xC0) != 0x80 && ++chars > kMaxEntryNameChars) return name.substr(0, i);
    return name;
}

// One archive being expanded; the extraction budget is shared with the archives inside it.
struct ArchiveWalk {
    ExpandedInput& out;
    std::string label;
    uint64_t budget;
    bool budgetLogged = false;

    bool extract(const ZipArchive& zip, uint64_t index, const ZipEntry& entry, std::vector<uint8_t>& bytes) {
        if (entry.size > budget) {
            if (!budgetLogged)
                logf("loadFiles: zip %s — распаковка больше %llu байт не оправдана размером архива, "
                     "остальное пропущено",
                     label.c_str(), (unsigned long long)budget);
            budgetLogged = true;
            return false;
        }
        return zip.extract(index, bytes, budget);
    }

    // Adds the entries of an archive found inside the outer one; false when it does not open.
    bool addInner(std::span<const uint8_t> bytes, const std::string& prefix) {
        std::unique_ptr<ZipArchive> inner = ZipArchive::openMemory(bytes);
        if (!inner) return false;
        for (uint64_t i = 0; i < inner->entryCount(); ++i) {
            ZipEntry entry;
            std::vector<uint8_t> data;
            if (!inner->stat(i, entry) || entry.directory || !extract(*inner, i, entry, data)) continue;
            add(prefix + "::" + cutName(entry.name), std::move(data));
        }
        return true;
    }

    void add(std::string name, std::vector<uint8_t> data) {
        const std::vector<uint8_t>& kept = out.buffers.emplace_back(std::move(data));
        out.items.push_back({std::move(name), {}, kept});
    }

    void addEntries(const ZipArchive& zip) {
        for (uint64_t i = 0; i < zip.entryCount(); ++i) {
            ZipEntry entry;
            std::vector<uint8_t> data;
            if (!zip.stat(i, entry) || entry.directory || !extract(zip, i, entry, data)) continue;
            const std::string name = label + "::" + cutName(entry.name);
            if (hasExtension(entry.name, ".zip") && addInner(data, name)) continue;
            add(name, std::move(data));
        }
    }
};

void expandOpenArchive(const ZipArchive& zip, const std::string& label, uint64_t archiveSize,
                       ExpandedInput& out) {
    logf("loadFiles: zip %s — записей %d", label.c_str(), int(zip.entryCount()));
    ArchiveWalk walk{out, label, archiveSize * kMaxExpansion};
    walk.addEntries(zip);
}

void expandArchive(const std::filesystem::path& path, ExpandedInput& out) {
    const std::string label = pathText(path);
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    std::vector<uint8_t> bytes;
    std::unique_ptr<ZipArchive> zip;
    if (!ec && fileSize >= kMemoryArchiveLimit) {
        zip = ZipArchive::openFile(path);
    } else {
        uint64_t size = 0, got = 0;
        switch (readFileBytes(path, bytes, size, got)) {
        case FileRead::CannotOpen:
            logf("loadFiles: zip не открывается: %s", label.c_str());
            return;
        case FileRead::Short:
            logf("loadFiles: zip недочитан (%ld байт): %s", long(got), label.c_str());
            return;
        case FileRead::TooLarge:
            logf("loadFiles: zip не помещается в память (%llu байт): %s", (unsigned long long)size,
                 label.c_str());
            return;
        case FileRead::Ok:
            break;
        }
        zip = ZipArchive::openMemory(bytes);
    }
    if (!zip) return;
    expandOpenArchive(*zip, label, std::max<uint64_t>(fileSize, bytes.size()), out);
}

// A study disc's index: the files it names lie beside and below it, where the folder's walk finds them.
bool isDiscIndex(const std::filesystem::path& input) {
    const std::string name = input.filename().string();
    return name.size() == 8 && endsWithIgnoringCase(name, "dicomdir");
}

void expandFolder(const std::filesystem::path& path, ExpandedInput& out) {
    FolderWalk walk;
    walk.budget = kFolderBudget;
    std::vector<std::filesystem::path> found;
    collectDicomFiles(path, 0, walk, found);
    logf("loadFiles: папка %s — %u файлов%s", pathText(path).c_str(), unsigned(found.size()),
         walk.budget == 0 ? " (бюджет исчерпан)" : "");
    for (const auto& f : found) {
        // The disc's own index is one more file here: opening its folder again would never end.
        if (isDiscIndex(f))
            out.items.push_back({pathText(f), f, {}});
        else
            expandInput(f, out);
    }
}

} // namespace

void expandArchiveBytes(std::span<const uint8_t> bytes, const std::string& label, ExpandedInput& out) {
    if (std::unique_ptr<ZipArchive> zip = ZipArchive::openMemory(bytes))
        expandOpenArchive(*zip, label, bytes.size(), out);
}

std::string pathText(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

void expandInput(const std::filesystem::path& input, ExpandedInput& out) {
    const std::string text = pathText(input);
    std::error_code ec;
    if (hasExtension(text, ".exe")) {
        std::filesystem::path folder;
        if (importCbctPackage(input, folder)) {
            logf("loadFiles: exe-пакет КЛКТ %s — распакован", text.c_str());
            expandInput(folder, out);
            return;
        }
        logf("loadFiles: exe не распознан как КЛКТ: %s", text.c_str());
    } else if (hasExtension(text, ".zip")) {
        expandArchive(input, out);
        return;
    } else if (std::filesystem::is_directory(input, ec)) {
        expandFolder(input, out);
        return;
    } else if (isDiscIndex(input) && std::filesystem::is_regular_file(input, ec)) {
        logf("loadFiles: DICOMDIR %s — читается его папка", text.c_str());
        expandFolder(input.parent_path(), out);
        return;
    }
    out.items.push_back({text, input, {}});
}

} // namespace vel
