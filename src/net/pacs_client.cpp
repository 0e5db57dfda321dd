/*
 * Routes each PACS operation by the host text. A host that isDicomWebAddress accepts goes to the
 * DICOMweb calls with host, user and password; any other host goes to the DIMSE one-shot calls
 * with port and AE titles. The DIMSE calls get default Timeouts, so each falls back on its own
 * operation deadline.
 */
#include "net/pacs_client.h"

#include "net/dicomweb.h"

namespace pacs {

namespace {

// Port and AE titles play no part on the DICOMweb path.
DicomWebServer webServer(const PacsTarget& t) { return {t.host, t.user, t.password}; }

} // namespace

int pacsEcho(const PacsTarget& t, const std::atomic<bool>* cancel) {
    if (isDicomWebAddress(t.host)) return dicomWebEcho(webServer(t), cancel);
    return echoServer(t.host, t.port, t.calledAe, t.callingAe, {}, cancel);
}

int pacsFind(const PacsTarget& t, const std::string& patientName, const std::string& studyDate,
             const std::string& modalities, std::vector<StudyRecord>& studies,
             const std::atomic<bool>* cancel) {
    if (isDicomWebAddress(t.host))
        return dicomWebFind(webServer(t), patientName, studyDate, modalities, studies, cancel);
    return findStudies(t.host, t.port, t.calledAe, t.callingAe, patientName, studyDate, modalities, studies,
                       {}, cancel);
}

int pacsGet(const PacsTarget& t, const std::string& studyInstanceUid, const GetCallbacks& callbacks,
            const std::atomic<bool>* cancel) {
    if (isDicomWebAddress(t.host)) return dicomWebGet(webServer(t), studyInstanceUid, callbacks, cancel);
    return getStudy(t.host, t.port, t.calledAe, t.callingAe, studyInstanceUid, callbacks, {}, cancel);
}

} // namespace pacs
