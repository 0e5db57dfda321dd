/*
 * Stores DICOM objects received from a PACS as Part 10 files under a base folder, with one
 * subfolder per instance UID. The base folder comes from an environment variable, else from app
 * data. Files are named recv_NNNN.dcm by index and written through a temporary file. When the
 * write into the subfolder fails, the same name directly in the base folder is tried, and only the
 * first error is reported. Whole received files are accepted only when their meta header names an
 * instance UID; bare data sets get a meta header built from the given UIDs.
 */
#include "net/received_store.h"

#include "dicom/atomic_file.h"
#include "dicom/byte_order.h"
#include "dicom/element_writer.h"
#include "load/app_data.h"
#include "load/log.h"
#include "net/uids.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace pacs {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPreambleSize = 128;
constexpr size_t kMaxUidLength = 64;

// Writes the file through a temporary file renamed over path; 0 or the error's value.
int writeWhole(const fs::path& path, std::string_view head, std::span<const uint8_t> tail) {
    vel::AtomicFile file(path);
    file.write({reinterpret_cast<const uint8_t*>(head.data()), head.size()});
    file.write(tail);
    // Both parts go into the temporary file, and only commit's result decides success.
    return file.commit() ? 0 : file.error();
}

StoredObject written(const fs::path& path) { return {path, {}, {}, {}}; }

StoredObject failed(int err, const fs::path& attempted) {
    const std::string reason = std::strerror(err);
    vel::logf("storeReceivedObject: не записан %s — %s",
              attempted.empty() ? "(нет папки PACS)" : attempted.c_str(), reason.c_str());
    // The result holds an "ERR<errno>:<path>" code, the attempted path and the strerror text. An
    // empty attempted path stands for a missing base folder.
    return {{}, "ERR" + std::to_string(err) + ":" + attempted.string(), attempted, reason};
}

std::string recvFileName(int index) {
    char name[32];
    // Index 7 gives recv_0007.dcm; larger indices widen the number.
    std::snprintf(name, sizeof name, "recv_%04d.dcm", index);
    return name;
}

} // namespace

fs::path pacsBaseDir() {
    const char* env = std::getenv("VELDOR_PACS_DIR");
    if (env && *env) return fs::path(env);
    const fs::path appData = vel::appDataDir();
    return appData.empty() ? fs::path() : appData / "PACS";
}

std::string instanceFolderName(std::string_view uid) {
    // "." or a UID with an empty component would name the base folder or climb out of it.
    const bool plain = !uid.empty() && uid.size() <= kMaxUidLength &&
                       uid.find_first_not_of("0123456789.") == std::string_view::npos && uid.front() != '.' &&
                       uid.back() != '.' && uid.find("..") == std::string_view::npos;
    return plain ? std::string(uid) : std::string("misc");
}

std::string part10Bytes(std::string_view sopClassUid, std::string_view sopInstanceUid,
                        std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet) {
    const std::vector<uint8_t> head = vel::encodeFileMeta(sopClassUid, sopInstanceUid, transferSyntaxUid);
    std::string out(head.begin(), head.end());
    out.append(reinterpret_cast<const char*>(dataSet.data()), dataSet.size());
    return out;
}

std::string part10InstanceUid(std::span<const uint8_t> file) {
    // Part 10 layout: a 128-byte preamble, then "DICM", then the meta elements.
    constexpr size_t kMetaStart = kPreambleSize + 4;
    if (file.size() < kMetaStart ||
        std::string_view(reinterpret_cast<const char*>(file.data()) + kPreambleSize, 4) != "DICM")
        return {};
    size_t at = kMetaStart;
    // Explicit VR Little Endian elements of group 0002; long-form VRs carry two reserved bytes and a
    // 32-bit length.
    while (at + 8 <= file.size()) {
        const uint8_t* e = file.data() + at;
        const uint16_t group = vel::getU16le(e), element = vel::getU16le(e + 2);
        // The meta group ends at the first element outside group 0002, so reaching that element
        // without finding the UID gives an empty result.
        if (group != 0x0002) return {};
        const std::string_view vr(reinterpret_cast<const char*>(e + 4), 2);
        const bool longForm =
            vr == "OB" || vr == "OW" || vr == "OF" || vr == "SQ" || vr == "UT" || vr == "UN";
        // Example: a UI element has an 8-byte header with a 16-bit length, while OB is long-form,
        // with a 12-byte header.
        size_t header = 8, length = vel::getU16le(e + 6);
        if (longForm) {
            if (at + 12 > file.size()) return {};
            header = 12;
            length = vel::getU32le(e + 8);
        }
        // Compared against the remaining bytes by subtraction, so a huge declared length cannot
        // overflow at + header + length.
        if (length > file.size() - at - header) return {};
        // (0002,0003) is the Media Storage SOP Instance UID; the trailing NUL and space padding is
        // dropped.
        if (element == 0x0003) {
            std::string uid(reinterpret_cast<const char*>(e + header), length);
            while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) uid.pop_back();
            return uid;
        }
        at += header + length;
    }
    return {};
}

StoredObject storeReceivedFile(std::span<const uint8_t> file, int index) {
    const std::string uid = part10InstanceUid(file);
    if (uid.empty()) {
        vel::logf("storeReceivedObject: часть %d — не файл DICOM Part 10, не записана", index);
        // A rejected file is not written anywhere.
        return {{}, "ERR" + std::to_string(EINVAL) + ":", {}, "not a DICOM Part-10 file"};
    }
    const fs::path base = pacsBaseDir();
    if (base.empty()) return failed(ENOENT, {});
    const fs::path folder = base / instanceFolderName(uid);
    const fs::path first = folder / recvFileName(index);
    std::error_code ignored;
    // Errors are ignored here: a folder that cannot be made shows up as a failed write, which
    // leads to the base-folder fallback.
    fs::create_directories(folder, ignored);
    const int err = writeWhole(first, {}, file);
    if (err == 0) return written(first);
    const fs::path second = base / recvFileName(index);
    // A failure of the fallback is not reported; the result keeps the first error and the first
    // path.
    if (writeWhole(second, {}, file) == 0) return written(second);
    return failed(err, first);
}

StoredObject storeReceivedObject(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                 std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet,
                                 int index) {
    const fs::path base = pacsBaseDir();
    if (base.empty()) return failed(ENOENT, {});
    // An empty data set makes part10Bytes return just the meta header. writeWhole then writes the
    // header and the data set one after the other, so the two are never joined into one string.
    const std::string head = part10Bytes(sopClassUid, sopInstanceUid, transferSyntaxUid, {});
    const fs::path folder = base / instanceFolderName(sopInstanceUid);
    const fs::path first = folder / recvFileName(index);
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const int err = writeWhole(first, head, dataSet);
    if (err == 0) return written(first);
    const fs::path second = base / recvFileName(index);
    if (writeWhole(second, head, dataSet) == 0) return written(second);
    return failed(err, first);
}

} // namespace pacs
