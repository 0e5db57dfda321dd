// Feeds arbitrary bytes to the PE resource reader and, as a resource, to the INVFile readers.

#include "load/inv_file.h"
#include "load/pe_resources.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Reads the header and ignores it, then measures each code-stream of the block in turn, moving
// `rest` past each one.
void walkResource(std::span<const uint8_t> resource) {
    (void)vel::readInvHeader(resource);
    vel::InvBlock block;
    if (!vel::findInvBlock(resource, block)) return;
    std::span<const uint8_t> rest = block.streams;
    for (uint32_t i = 0; i < block.count && !rest.empty(); ++i) {
        vel::CodestreamInfo info;
        // A zero length would not move `rest` on, and a length past its end would make `subspan`
        // undefined, so either ends the walk.
        if (!vel::measureCodestream(rest, info) || info.length == 0 || info.length > rest.size()) return;
        rest = rest.subspan(info.length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (const vel::PeResourceType& type : {vel::kRtRcdata, vel::PeResourceType{0, "DATA"}})
        if (auto resource = vel::findPeResource(bytes, type, 130)) {
            // The resource found must lie inside the input; any span reaching outside it traps, so
            // the fuzzer reports it.
            if (resource->data() < data || resource->data() + resource->size() > data + size)
                __builtin_trap();
            walkResource(*resource);
        }
    // The whole input is also walked directly, so the INVFile readers are reached without a valid
    // PE wrapper.
    walkResource(bytes);
    return 0;
}
