#pragma once
// One-shot operations: each opens its own association, runs one service and releases it, whatever
// the service returned. kAssociationFailed when the association cannot be set up.

#include "net/association.h"
#include "net/services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pacs {

// The calling AE title used when the caller gives none.
inline constexpr std::string_view kDefaultCallingAe = "VELDOR";

int echoServer(const std::string& host, uint16_t port, const std::string& calledAe,
               const std::string& callingAe, const Timeouts& timeouts = {});

// Every study reported is appended to studies, also when the query ends in an error.
int findStudies(const std::string& host, uint16_t port, const std::string& calledAe,
                const std::string& callingAe, const std::string& patientName, const std::string& studyDate,
                const std::string& modalities, std::vector<StudyRecord>& studies,
                const Timeouts& timeouts = {});

int getStudy(const std::string& host, uint16_t port, const std::string& calledAe,
             const std::string& callingAe, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
             const Timeouts& timeouts = {});

} // namespace pacs
