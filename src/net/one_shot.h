#pragma once
// One-shot operations: each opens its own association, runs one service and releases it, whatever
// the service returned. kAssociationFailed when the association cannot be set up, kCancelled when the
// caller's flag ended it. Each runs within an overall deadline (timeouts.operationMs, else the
// operation's own below).

#include "net/association.h"
#include "net/services.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pacs {

// The calling AE title used when the caller gives none.
inline constexpr std::string_view kDefaultCallingAe = "VELDOR";

// Overall deadlines: a verification is one round trip, a study list a few, a study may be large.
inline constexpr int kEchoDeadlineMs = 60 * 1000;
inline constexpr int kFindDeadlineMs = 5 * 60 * 1000;
inline constexpr int kGetDeadlineMs = 4 * 60 * 60 * 1000;

int echoServer(const std::string& host, uint16_t port, const std::string& calledAe,
               const std::string& callingAe, const Timeouts& timeouts = {},
               const std::atomic<bool>* cancel = nullptr);

// Every study reported is appended to studies, also when the query ends in an error.
int findStudies(const std::string& host, uint16_t port, const std::string& calledAe,
                const std::string& callingAe, const std::string& patientName, const std::string& studyDate,
                const std::string& modalities, std::vector<StudyRecord>& studies,
                const Timeouts& timeouts = {}, const std::atomic<bool>* cancel = nullptr);

int getStudy(const std::string& host, uint16_t port, const std::string& calledAe,
             const std::string& callingAe, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
             const Timeouts& timeouts = {}, const std::atomic<bool>* cancel = nullptr);

} // namespace pacs
