#pragma once
// UIDs the client puts on the wire beyond the shared ones of dicom/uids.h.

#include "dicom/uids.h"

#include <array>
#include <string_view>

namespace pacs {

inline constexpr std::string_view kApplicationContextUid = "1.2.840.10008.3.1.1.1";
inline constexpr std::string_view kVerificationUid = "1.2.840.10008.1.1";
inline constexpr std::string_view kStudyRootFindUid = "1.2.840.10008.5.1.4.1.2.2.1";
inline constexpr std::string_view kStudyRootGetUid = "1.2.840.10008.5.1.4.1.2.2.3";

// Storage classes start with this; they get SCP/SCU role selection so C-GET can send them back.
inline constexpr std::string_view kStoragePrefix = "1.2.840.10008.5.1.4.1.1.";

// Storage classes offered for C-GET sub-operations, in proposal order.
inline constexpr std::array<std::string_view, 10> kStorageClasses = {
    "1.2.840.10008.5.1.4.1.1.2",    // CT Image
    "1.2.840.10008.5.1.4.1.1.2.1",  // Enhanced CT Image
    "1.2.840.10008.5.1.4.1.1.4",    // MR Image
    "1.2.840.10008.5.1.4.1.1.4.1",  // Enhanced MR Image
    "1.2.840.10008.5.1.4.1.1.7",    // Secondary Capture Image
    "1.2.840.10008.5.1.4.1.1.7.1",  // Multi-frame Single Bit Secondary Capture Image
    "1.2.840.10008.5.1.4.1.1.6.1",  // Ultrasound Image
    "1.2.840.10008.5.1.4.1.1.12.1", // X-Ray Angiographic Image
    "1.2.840.10008.5.1.4.1.1.128",  // Positron Emission Tomography Image
    "1.2.840.10008.5.1.4.1.1.66.4", // Segmentation
};

// Transfer syntaxes and the program's identity come from the shared list.
using vel::kExplicitVrLittleEndian;
using vel::kImplementationClassUid;
using vel::kImplementationVersionName;
using vel::kImplicitVrLittleEndian;

} // namespace pacs
