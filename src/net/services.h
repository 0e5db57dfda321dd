#pragma once
// The DIMSE services the client uses on an open association: C-ECHO, study-level C-FIND and C-GET
// with its C-STORE sub-operations. Each returns 0 on success or one of the codes below.

#include "net/association.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pacs {

enum ServiceCode : int {
    kOk = 0,
    kNoContext = -1,
    kSendFailed = -2,
    kReceiveFailed = -3,
    kUnexpectedResponse = -4, // C-ECHO: not a C-ECHO-RSP; C-GET: a C-STORE-RSP could not be sent
    kUnexpectedMessage = -5,  // C-GET: neither C-STORE-RQ nor C-GET-RSP
    kCancelled = -6,          // the caller's cancel flag ended the operation
    kAssociationFailed = -1000,
};

// A final DIMSE status other than success, as a service code.
constexpr int statusCode(uint16_t status) { return -int(status); }

// One C-FIND answer; the bytes received without leading and trailing spaces, empty when absent.
struct StudyRecord {
    std::string patientName;
    std::string patientId;
    std::string studyDate;
    std::string studyDescription;
    std::string studyInstanceUid;
    std::string modalitiesInStudy;
};

struct GetCallbacks {
    std::function<void(const std::filesystem::path&)> fileReceived;
    // An object that arrived but could not be written: the file it was meant for and why.
    std::function<void(const std::filesystem::path&, const std::string& reason)> fileFailed;
    std::function<void(int done, int total)> progress;
};

// What one C-FIND may answer in all, and one C-GET may bring: beyond that the peer is not sending a
// study list or a study, and the association is aborted.
inline constexpr size_t kMaxFindAnswerBytes = size_t(64) << 20;
inline constexpr uint64_t kMaxRetrieveBytes = uint64_t(64) << 30;

// The MessageID for the next request (process-wide, starts at 1).
uint16_t nextMessageId();

int echo(Association& association, std::string_view sopClassUid);

int find(Association& association, std::string_view sopClassUid, const std::string& patientName,
         const std::string& studyDate, const std::string& modalities,
         const std::function<void(const StudyRecord&)>& onStudy);

int get(Association& association, std::string_view sopClassUid, const std::string& studyInstanceUid,
        const GetCallbacks& callbacks);

} // namespace pacs
