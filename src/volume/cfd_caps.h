#pragma once
// The outline of an inlet or outlet cap: the edges of a binary STL mesh used by one triangle only.

#include "volume/cfd_package.h"

#include <string_view>
#include <vector>

namespace vel {

// False when the bytes are not a binary STL whose size matches its triangle count or hold a
// coordinate that is not finite; otherwise appends two vertices per boundary edge to `segments`.
bool capOutline(std::string_view stl, std::vector<CfdVertex>& segments);

} // namespace vel
