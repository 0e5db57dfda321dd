#pragma once
// Open CD-ROM: where the scan looks for volumes.

#include "load/disc_scan.h"

#include <functional>
#include <vector>

namespace vel {

// The mounted volumes Open CD-ROM chooses from; tests point it at folders laid out as discs.
using VolumeLister = std::function<std::vector<MountedVolume>()>;
VolumeLister& discVolumeLister();

} // namespace vel
