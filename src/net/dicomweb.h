#pragma once
// The DICOMweb client: the same three operations as the DIMSE one-shots, over HTTP(S) to a server's
// studies resource. QIDO-RS lists studies (application/dicom+json), WADO-RS brings a study's
// instances (multipart/related of application/dicom parts). Answers are bounded; certificates are
// checked; credentials are sent as HTTP basic authentication and never logged.

#include "net/services.h"

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pacs {

struct DicomWebServer {
    std::string baseUrl; // up to and without "/studies", e.g. "https://pacs.example/dicom-web"
    std::string user, password;
};

// Whether the text names a DICOMweb server (an http:// or https:// address) rather than a DIMSE host.
bool isDicomWebAddress(std::string_view host);

// Codes as the DIMSE one-shots give them: 0 success, kAssociationFailed when no answer came,
// kReceiveFailed for a broken, malformed or oversized answer, kCancelled, and the HTTP status negated
// for an error answer (-401, -404, …).
int dicomWebEcho(const DicomWebServer& server, const std::atomic<bool>* cancel = nullptr);
int dicomWebFind(const DicomWebServer& server, const std::string& patientName, const std::string& studyDate,
                 const std::string& modalities, std::vector<StudyRecord>& studies,
                 const std::atomic<bool>* cancel = nullptr);
// Files go where C-GET puts them; a study UID that is not a plain UID is refused (kReceiveFailed).
int dicomWebGet(const DicomWebServer& server, const std::string& studyInstanceUid,
                const GetCallbacks& callbacks, const std::atomic<bool>* cancel = nullptr);

// The QIDO-RS address of a study search with the dialog's filters (empty ones left out).
std::string qidoStudiesUrl(std::string_view baseUrl, const std::string& patientName,
                           const std::string& studyDate, const std::string& modalities);

// Reads a QIDO-RS answer into records; false when it is not a JSON array of objects.
bool parseStudiesJson(std::string_view json, std::vector<StudyRecord>& out);

// NumberOfStudyRelatedInstances of the first study of a QIDO-RS answer; 0 when absent.
int studyInstanceCount(std::string_view json);

} // namespace pacs
