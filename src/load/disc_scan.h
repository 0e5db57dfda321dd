#pragma once
// The Open CD-ROM command: choose a mounted volume, walk it for DICOM files on a thread, and hand the
// list back for loading.

#include "load/load_files.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace vel {

// Numbers as the log shows them.
enum class DriveType : uint32_t { Removable = 2, Fixed = 3, Optical = 5 };

struct MountedVolume {
    std::filesystem::path root;
    DriveType type = DriveType::Fixed;
};

// Mounted block-device volumes in mount order, typed from /sys/block (sr* optical, removable flag);
// network, RAM and virtual file systems are left out.
std::vector<MountedVolume> listMountedVolumes();

// True when root/DICOM is a directory.
bool hasDicomFolder(const std::filesystem::path& root);

class DiscScan {
  public:
    using Done = std::function<void(std::vector<std::filesystem::path> paths)>;

    DiscScan() = default;
    DiscScan(const DiscScan&) = delete;
    DiscScan& operator=(const DiscScan&) = delete;
    ~DiscScan(); // waits for a running scan

    // The command handler: picks the first volume with a DICOM folder, else the first optical one, logs
    // its choice, and starts the scan thread. `done` is called ON THE SCAN THREAD with the files found
    // (possibly none); the viewer posts them to its own thread and calls acceptScanResult there.
    // While a scan or a load runs it only sets the status text "cdReading".
    void openDisc(const std::vector<MountedVolume>& volumes, const LoadUi& ui, Done done);

    bool running() const { return running_.load(std::memory_order_relaxed); }
    // Files found so far by the running scan (status text "cdReadingCount").
    uint32_t found() const { return found_.load(std::memory_order_relaxed); }

    // Walk limits; a volume without a DICOM folder is walked until the deadline.
    int32_t maxDepth = 16;
    size_t budget = 20000;
    uint64_t deadlineMs = 60000;

  private:
    void run(std::filesystem::path root, bool dicomFolder, Done done);

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<uint32_t> found_{0};
};

// The viewer's handler of a scan result, on the user-interface thread: dropped while a load runs,
// loaded with loadFiles when not empty (the viewer shows what it returns), else the "noDicomCd"
// status and message.
std::optional<LoadResult> acceptScanResult(std::vector<std::filesystem::path> paths, const LoadUi& ui);

} // namespace vel
