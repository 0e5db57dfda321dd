#pragma once
// Import of a cone-beam CT viewer package: an executable whose resource 130 (RCDATA, else "DATA") holds
// an INVFile volume. The slices are written as a DICOM CT series into a temporary folder.

#include <filesystem>

namespace vel {

// The folder a package's series is written to: <temp>/VELDOR_dl/<base name>_u.
std::filesystem::path cbctOutputFolder(const std::filesystem::path& package);

// True, with `folder` set, when the package was recognised and at least 2 slices were written.
bool importCbctPackage(const std::filesystem::path& package, std::filesystem::path& folder);

} // namespace vel
