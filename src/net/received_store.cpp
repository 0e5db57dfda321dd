#include "net/received_store.h"

#include "load/app_data.h"
#include "net/uids.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

namespace pacs {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPreambleSize = 128;
constexpr size_t kMaxUidLength = 64;
constexpr size_t kMaxShortLength = 0xFFFE;

void putU16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void putU32(std::string& out, uint32_t v) {
    putU16(out, uint16_t(v));
    putU16(out, uint16_t(v >> 16));
}

// One explicit-VR group-0002 element with a 16-bit length; UIDs pad with NUL, texts with a space.
void putMetaElement(std::string& out, uint16_t element, const char* vr, std::string_view value) {
    const std::string_view cut = value.substr(0, kMaxShortLength);
    const bool pad = cut.size() % 2 != 0;
    putU16(out, 0x0002);
    putU16(out, element);
    out += vr;
    putU16(out, uint16_t(cut.size() + pad));
    out += cut;
    if (pad) out += vr[0] == 'U' ? '\0' : ' ';
}

std::string metaElements(std::string_view sopClassUid, std::string_view sopInstanceUid,
                         std::string_view transferSyntaxUid) {
    std::string out;
    putU16(out, 0x0002);
    putU16(out, 0x0001);
    out += "OB";
    putU16(out, 0);
    putU32(out, 2);
    out += std::string_view("\0\1", 2);
    putMetaElement(out, 0x0002, "UI", sopClassUid);
    putMetaElement(out, 0x0003, "UI", sopInstanceUid);
    putMetaElement(out, 0x0010, "UI", transferSyntaxUid);
    putMetaElement(out, 0x0012, "UI", kImplementationClassUid);
    putMetaElement(out, 0x0013, "SH", kImplementationVersionName);
    return out;
}

// Writes a hidden temporary file beside path and renames it over path; 0 or the error's value.
int writeWhole(const fs::path& path, std::string_view bytes, std::span<const uint8_t> tail) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path temp =
        path.parent_path() / ("." + path.filename().string() + "." + std::to_string(random()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return errno ? errno : EIO;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return EIO;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return ec ? ec.value() : 0;
}

std::string recvFileName(int index) {
    char name[32];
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
    const bool plain = !uid.empty() && uid.size() <= kMaxUidLength &&
                       uid.find_first_not_of("0123456789.") == std::string_view::npos &&
                       uid.find("..") == std::string_view::npos;
    return plain ? std::string(uid) : std::string("misc");
}

std::string part10Bytes(std::string_view sopClassUid, std::string_view sopInstanceUid,
                        std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet) {
    const std::string meta = metaElements(sopClassUid, sopInstanceUid, transferSyntaxUid);
    std::string out(kPreambleSize, '\0');
    out += "DICM";
    putU16(out, 0x0002);
    putU16(out, 0x0000);
    out += "UL";
    putU16(out, 4);
    putU32(out, uint32_t(meta.size()));
    out += meta;
    out.append(reinterpret_cast<const char*>(dataSet.data()), dataSet.size());
    return out;
}

StoredObject storeReceivedObject(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                 std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet,
                                 int index) {
    const fs::path base = pacsBaseDir();
    if (base.empty()) return {{}, "ERR" + std::to_string(ENOENT) + ":"};
    const std::string head = part10Bytes(sopClassUid, sopInstanceUid, transferSyntaxUid, {});
    const fs::path folder = base / instanceFolderName(sopInstanceUid);
    const fs::path first = folder / recvFileName(index);
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const int err = writeWhole(first, head, dataSet);
    if (err == 0) return {first, {}};
    const fs::path second = base / recvFileName(index);
    if (writeWhole(second, head, dataSet) == 0) return {second, {}};
    return {{}, "ERR" + std::to_string(err) + ":" + first.string()};
}

} // namespace pacs
