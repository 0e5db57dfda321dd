/*
 * Offers three single-request DICOM network calls, echo, study find and study get, each opening
 * its own association, running one service on it and releasing it. withAssociation holds this
 * shared sequence; each public function supplies only an Operation (log name, whether retrieve
 * contexts are proposed, default deadline) and a lambda that runs the service. The result is the
 * service's code, kAssociationFailed when association fails, or kCancelled when the cancel flag is
 * set by the time the association is released.
 */
#include "net/one_shot.h"

#include "load/log.h"
#include "net/uids.h"

namespace pacs {

namespace {

struct Operation {
    const char* name;
    bool withRetrieve;
    int deadlineMs;
};

// Associates, runs the service and releases; kAssociationFailed when the association is refused.
template <typename Service>
int withAssociation(const Operation& op, const std::string& host, uint16_t port, const std::string& calledAe,
                    const std::string& callingAe, const Timeouts& timeouts, const std::atomic<bool>* cancel,
                    Service&& service) {
    Association a;
    a.timeouts = timeouts;
    // A non-positive operation limit is replaced by the operation's own deadline, so findStudies
    // with operationMs 0 uses kFindDeadlineMs.
    if (a.timeouts.operationMs <= 0) a.timeouts.operationMs = op.deadlineMs;
    a.cancel = cancel;
    // An empty calling AE title falls back to kDefaultCallingAe.
    const std::string calling = callingAe.empty() ? std::string(kDefaultCallingAe) : callingAe;
    const bool associated = associate(a, host, port, calledAe, calling, buildProposals(op.withRetrieve));
    const int code = associated ? service(a) : kAssociationFailed;
    const IoFailure ended = a.socket.failure;
    // release runs whether or not the association succeeded.
    release(a);
    // A set cancel flag overrides any code, success included.
    if (cancel && cancel->load()) return kCancelled;
    // A deadline is only logged, in whole seconds (operationMs 90000 prints 90); the code returned
    // is unchanged.
    if (ended == IoFailure::Deadline)
        vel::logf("%s: общий срок %d с истёк — операция прервана", op.name, a.timeouts.operationMs / 1000);
    return code;
}

} // namespace

int echoServer(const std::string& host, uint16_t port, const std::string& calledAe,
               const std::string& callingAe, const Timeouts& timeouts, const std::atomic<bool>* cancel) {
    return withAssociation({"echoServer", false, kEchoDeadlineMs}, host, port, calledAe, callingAe, timeouts,
                           cancel, [](Association& a) { return echo(a, kVerificationUid); });
}

int findStudies(const std::string& host, uint16_t port, const std::string& calledAe,
                const std::string& callingAe, const std::string& patientName, const std::string& studyDate,
                const std::string& modalities, std::vector<StudyRecord>& studies, const Timeouts& timeouts,
                const std::atomic<bool>* cancel) {
    return withAssociation({"findStudies", false, kFindDeadlineMs}, host, port, calledAe, callingAe, timeouts,
                           cancel, [&](Association& a) {
                               // Matches are appended; studies is not cleared first, so earlier
                               // contents stay in front of them.
                               return find(a, kStudyRootFindUid, patientName, studyDate, modalities,
                                           [&](const StudyRecord& s) { studies.push_back(s); });
                           });
}

int getStudy(const std::string& host, uint16_t port, const std::string& calledAe,
             const std::string& callingAe, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
             const Timeouts& timeouts, const std::atomic<bool>* cancel) {
    return withAssociation(
        {"getStudy", true, kGetDeadlineMs}, host, port, calledAe, callingAe, timeouts, cancel,
        [&](Association& a) { return get(a, kStudyRootGetUid, studyInstanceUid, callbacks); });
}

} // namespace pacs
