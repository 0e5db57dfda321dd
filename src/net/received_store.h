#pragma once
// Objects received through C-STORE, written as DICOM Part-10 files under the PACS folder:
// $VELDOR_PACS_DIR, else the application-data folder's PACS folder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pacs {

struct StoredObject {
    std::filesystem::path path;      // the file written; empty on failure
    std::string error;               // "ERR<code>:<path>" when nothing could be written
    std::filesystem::path attempted; // on failure, the file that could not be written
    std::string reason;              // on failure, why (the system's text)

    bool ok() const { return error.empty() && !path.empty(); }
};

// Where received objects go; empty when neither the variable nor the application-data folder is known.
std::filesystem::path pacsBaseDir();

// The subfolder for an instance: its UID when that is a plain UID (1 to 64 characters, runs of digits
// separated by single dots), else "misc", so no UID can name a path outside the base folder or the
// base folder itself.
std::string instanceFolderName(std::string_view sopInstanceUid);

// The whole file: preamble, "DICM", file meta group, then the data set bytes unchanged.
std::string part10Bytes(std::string_view sopClassUid, std::string_view sopInstanceUid,
                        std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet);

// Writes base/<instance folder>/recv_NNNN.dcm (NNNN = index), falling back to the base folder itself
// when the subfolder cannot be written; the file appears complete or not at all. A failure is logged
// with the path and the reason.
StoredObject storeReceivedObject(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                 std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet,
                                 int index);

// The SOP Instance UID (0002,0003) of a Part-10 file's meta group, without padding; empty when the
// bytes are not a Part-10 file or the element is missing.
std::string part10InstanceUid(std::span<const uint8_t> file);

// Writes a whole Part-10 file as it came (a WADO-RS part) the way storeReceivedObject writes an
// object, its folder named by the meta group's instance UID; bytes that are not a Part-10 file are
// refused.
StoredObject storeReceivedFile(std::span<const uint8_t> file, int index);

} // namespace pacs
