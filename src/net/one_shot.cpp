#include "net/one_shot.h"

#include "net/uids.h"

namespace pacs {

namespace {

// Associates, runs the service and releases; kAssociationFailed when the association is refused.
template <typename Service>
int withAssociation(const std::string& host, uint16_t port, const std::string& calledAe,
                    const std::string& callingAe, bool withRetrieve, const Timeouts& timeouts,
                    Service&& service) {
    Association a;
    a.timeouts = timeouts;
    const std::string calling = callingAe.empty() ? std::string(kDefaultCallingAe) : callingAe;
    if (!associate(a, host, port, calledAe, calling, buildProposals(withRetrieve))) return kAssociationFailed;
    const int code = service(a);
    release(a);
    return code;
}

} // namespace

int echoServer(const std::string& host, uint16_t port, const std::string& calledAe,
               const std::string& callingAe, const Timeouts& timeouts) {
    return withAssociation(host, port, calledAe, callingAe, false, timeouts,
                           [](Association& a) { return echo(a, kVerificationUid); });
}

int findStudies(const std::string& host, uint16_t port, const std::string& calledAe,
                const std::string& callingAe, const std::string& patientName, const std::string& studyDate,
                const std::string& modalities, std::vector<StudyRecord>& studies, const Timeouts& timeouts) {
    return withAssociation(host, port, calledAe, callingAe, false, timeouts, [&](Association& a) {
        return find(a, kStudyRootFindUid, patientName, studyDate, modalities,
                    [&](const StudyRecord& s) { studies.push_back(s); });
    });
}

int getStudy(const std::string& host, uint16_t port, const std::string& calledAe,
             const std::string& callingAe, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
             const Timeouts& timeouts) {
    return withAssociation(host, port, calledAe, callingAe, true, timeouts, [&](Association& a) {
        return get(a, kStudyRootGetUid, studyInstanceUid, callbacks);
    });
}

} // namespace pacs
