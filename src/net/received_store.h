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
    std::filesystem::path path; // the file written; empty on failure
    std::string error;          // "ERR<code>:<path>" when nothing could be written

    bool ok() const { return error.empty() && !path.empty(); }
};

// Where received objects go; empty when neither the variable nor the application-data folder is known.
std::filesystem::path pacsBaseDir();

// The subfolder for an instance: its UID when that is a plain UID (digits and dots, 1 to 64
// characters, no ".."), else "misc", so no UID can name a path outside the base folder.
std::string instanceFolderName(std::string_view sopInstanceUid);

// The whole file: preamble, "DICM", file meta group, then the data set bytes unchanged.
std::string part10Bytes(std::string_view sopClassUid, std::string_view sopInstanceUid,
                        std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet);

// Writes base/<instance folder>/recv_NNNN.dcm (NNNN = index), falling back to the base folder itself
// when the subfolder cannot be written; the file appears complete or not at all.
StoredObject storeReceivedObject(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                 std::string_view transferSyntaxUid, std::span<const uint8_t> dataSet,
                                 int index);

} // namespace pacs
