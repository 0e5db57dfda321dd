/*
 * Lists the mounted volumes backed by block devices by reading the process's mount table line by
 * line. Each line is split into the fields before the lone "-" separator and the file-system type
 * and source after it. Only sources under /dev/ that are mounted at their root count, and each
 * device number counts once, so the first mount of a device wins. Each volume keeps its mount
 * point with octal escapes undone and a drive type read from the device's sysfs entry.
 */
#include "load/disc_scan.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace vel {

namespace {

constexpr const char* kMountInfo = "/proc/self/mountinfo";
constexpr const char* kDeviceFolder = "/sys/dev/block/";

// Mount points escape space, tab, newline and backslash as three octal digits.
std::string unescapeMountPath(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Example: "\040" gives 0*64 + 4*8 + 0 = 32, a space. Limiting the first digit to 0–3
        // keeps the value within a byte, and s.size() - i > 3 makes sure three characters follow.
        if (s[i] == '\\' && s.size() - i > 3 && s[i + 1] >= '0' && s[i + 1] <= '3') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool readFlag(const std::filesystem::path& file) {
    std::ifstream in(file);
    int value = 0;
    // A missing or unreadable file reads as not set.
    return in >> value && value == 1;
}

DriveType driveType(const std::string& majorMinor) {
    const std::filesystem::path dev = std::filesystem::path(kDeviceFolder) / majorMinor;
    std::error_code ec;
    // The device-number link resolves to the kernel's device name. If it does not resolve, the
    // name is empty and only the removable flags decide the type.
    const std::string name = std::filesystem::canonical(dev, ec).filename().string();
    if (name.rfind("sr", 0) == 0) return DriveType::Optical;
    // A partition keeps the removable flag on its parent disk.
    if (readFlag(dev / "removable") || readFlag(dev / ".." / "removable")) return DriveType::Removable;
    return DriveType::Fixed;
}

} // namespace

std::vector<MountedVolume> listMountedVolumes() {
    std::ifstream in(kMountInfo);
    std::vector<MountedVolume> volumes;
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint, field;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint)) continue;
        while (fields >> field && field != "-") {}
        std::string fsType, source;
        if (!(fields >> fsType >> source)) continue;
        // Block devices only (no network, RAM or virtual file systems), each once, no bind mounts.
        if (source.rfind("/dev/", 0) != 0 || root != "/" || !seen.insert(majorMinor).second) continue;
        volumes.push_back({unescapeMountPath(mountPoint), driveType(majorMinor)});
    }
    return volumes;
}

} // namespace vel
