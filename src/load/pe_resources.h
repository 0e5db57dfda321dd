#pragma once
// A bounds-checked reader of the resource directory of a Windows executable (PE32 or PE32+) held in
// memory. Nothing of the executable is run or mapped as code.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vel {

// A resource type: a numeric identifier (RT_RCDATA = 10) or a name such as "DATA".
struct PeResourceType {
    uint16_t id = 0;
    std::string_view name; // ASCII, compared ignoring case; used when not empty
};

inline constexpr PeResourceType kRtRcdata{10, {}};

// The bytes of resource `id` of `type` (its first language) inside `image`; nullopt when the image is
// not a PE file, has no such resource, or any offset or size points outside the image.
std::optional<std::span<const uint8_t>> findPeResource(std::span<const uint8_t> image,
                                                       const PeResourceType& type, uint16_t id);

} // namespace vel
