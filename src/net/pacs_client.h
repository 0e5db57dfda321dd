#pragma once
// One entry for the dialog, the command line and the self-test: a PACS named by a host (DIMSE,
// with port and AE titles) or by an http(s) base address (DICOMweb, with optional credentials),
// and the three operations, each on whichever protocol the host names.

#include "net/one_shot.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pacs {

struct PacsTarget {
    std::string host; // a host name or address, or an http:// or https:// base address
    uint16_t port = 104;
    std::string calledAe, callingAe;
    std::string user, password; // DICOMweb only
};

int pacsEcho(const PacsTarget& target, const std::atomic<bool>* cancel = nullptr);
int pacsFind(const PacsTarget& target, const std::string& patientName, const std::string& studyDate,
             const std::string& modalities, std::vector<StudyRecord>& studies,
             const std::atomic<bool>* cancel = nullptr);
int pacsGet(const PacsTarget& target, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
            const std::atomic<bool>* cancel = nullptr);

} // namespace pacs
