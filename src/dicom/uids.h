#pragma once
// UIDs the program writes into files and onto the wire, in one list.

#include <cstdio>
#include <string>
#include <string_view>

namespace vel {

inline constexpr std::string_view kImplicitVrLittleEndian = "1.2.840.10008.1.2";
inline constexpr std::string_view kExplicitVrLittleEndian = "1.2.840.10008.1.2.1";
inline constexpr std::string_view kDeflatedExplicitVrLittleEndian = "1.2.840.10008.1.2.1.99";
inline constexpr std::string_view kExplicitVrBigEndian = "1.2.840.10008.1.2.2";

inline constexpr std::string_view kCtImageStorage = "1.2.840.10008.5.1.4.1.1.2";

// The product's own implementation class UID (the 2.25 form of a UUID generated once for it, see
// src/net/README.md) and version name: written into every file's meta group and every association.
inline constexpr std::string_view kImplementationClassUid = "2.25.156804136200779618078695277726957818079";
inline constexpr std::string_view kImplementationVersionName = "VELDOR";

// Study, series, frame-of-reference and instance UIDs made for converted packages: tick count and
// a running number.
inline constexpr const char* kGeneratedUidFormat = "1.2.826.0.1.3680043.8.498.%llu.%d";

inline std::string generatedUid(unsigned long long tick, int n) {
    char uid[80];
    std::snprintf(uid, sizeof uid, kGeneratedUidFormat, tick, n);
    return uid;
}

// Root of the fixed UIDs of the demonstration study (study 1, series 1.1, frame of reference 1.2).
inline constexpr std::string_view kDemoStudyUidRoot = "1.2.826.0.1.3680043.10.1189.";

} // namespace vel
