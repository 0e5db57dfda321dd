#pragma once
// The threads behind the order dialog's Send: the case order upload, and the smart fill upload with
// its polling until the mask service returns a mask. Both report only through `post`.

#include "volume/mask.h"
#include "volume/volume.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vel {

// Kinds of the messages posted to the dialog.
inline constexpr int kOrderMsgInfo = 0;
inline constexpr int kOrderMsgFailed = 1;
inline constexpr int kOrderMsgDone = 2;
inline constexpr int kOrderMsgProgress = 3;
inline constexpr int kOrderMsgMask = 5;

inline constexpr double kSmartFillLimitSeconds = 3600;
inline constexpr int kSmartFillPollMs = 3000;

struct OrderJob {
    std::string url; // the address as the user gave it
    std::string key;
    std::filesystem::path zip; // removed by the worker whatever happens
};

struct OrderHooks {
    std::function<void(int kind, const std::string& text)> post;
    std::function<bool()> cancelled;
    std::function<double()> now;       // seconds on a steady clock; the real one when empty
    std::function<void(int ms)> sleep; // the real sleep when empty
};

void orderWorker(const OrderJob& job, const OrderHooks& hooks);

// The most a mask file for the volume can honestly take: 8 bytes per voxel plus its header.
inline uint64_t smartFillMaskLimit(const Volume& volume) {
    return uint64_t(volume.voxelCount()) * 8 + (1u << 20);
}

// `maskLimit` bounds the received mask file. On success `maskFile` names it (a temporary file the
// receiver removes) before kMsgMask is posted.
void smartFillWorker(const OrderJob& job, uint64_t maskLimit, const OrderHooks& hooks,
                     std::filesystem::path& maskFile);

// After the dialog closed on a received mask: imports it into `mask` (left as it was on failure),
// removes the file, and gives the main status line's text; `showContour` is set when the mask
// holds voxels. False when the file was refused.
bool applySmartFillMask(const std::filesystem::path& file, Mask& mask, const Volume& volume,
                        bool& showContour, std::string& status);

// The polling address: the upload address without one trailing '/', a '/', and the job id with
// every byte outside the unreserved URL characters percent-encoded.
std::string smartFillPollUrl(const std::string& uploadUrl, const std::string& jobId);

// The job id of the upload answer: the text after the first "id=", trailing blanks and line ends cut.
std::string smartFillJobId(const std::string& body);

} // namespace vel
