/*
 * Runs a study-level C-FIND. The request carries an identifier built from the filters, and each
 * pending response's identifier becomes a StudyRecord passed to onStudy. A response with any other
 * status ends the search. Responses are read in a loop through receiveMessage, and their combined
 * size is capped.
 */
#include "load/log.h"
#include "net/command_set.h"
#include "net/dimse_message.h"
#include "net/identifier.h"
#include "net/services.h"

namespace pacs {

namespace {

std::string trimSpaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For example, "  DOE^J " gives "DOE^J", and a value of only spaces gives an empty string.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<uint8_t> studyQuery(const std::string& patientName, const std::string& studyDate,
                                const std::string& modalities) {
    // Date and modalities go out empty when not filtered on: an empty key still asks for the value,
    // without which the study's record would stay blank.
    const IdentifierElement keys[] = {
        {kStudyDate, studyDate},
        {kStudyTime, {}},
        {kAccessionNumber, {}},
        {kQueryRetrieveLevel, "STUDY"},
        {kModalitiesInStudy, modalities},
        {kStudyDescription, {}},
        {kPatientName, patientName.empty() ? "*" : patientName},
        {kPatientId, {}},
        {kStudyInstanceUid, {}},
    };
    return encodeIdentifier(keys);
}

StudyRecord studyFrom(const Identifier& id) {
    const auto field = [&](uint32_t tag) {
        const auto it = id.find(tag);
        return it == id.end() ? std::string() : trimSpaces(it->second);
    };
    return {field(kPatientName),      field(kPatientId),        field(kStudyDate),
            field(kStudyDescription), field(kStudyInstanceUid), field(kModalitiesInStudy)};
}

} // namespace

int find(Association& association, std::string_view sopClassUid, const std::string& patientName,
         const std::string& studyDate, const std::string& modalities,
         const std::function<void(const StudyRecord&)>& onStudy) {
    const int index = findContext(association, sopClassUid);
    if (index < 0) return kNoContext;
    const uint8_t contextId = association.contexts[size_t(index)].id;
    const CommandElement elements[] = {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(sopClassUid)},
        {kCommandField, CommandElement::US, kCFindRq, {}},
        {kMessageId, CommandElement::US, nextMessageId(), {}},
        {kPriority, CommandElement::US, 0, {}},
        {kCommandDataSetType, CommandElement::US, kDataSetPresent, {}},
    };
    if (!sendMessage(association, contextId, encodeCommand(elements),
                     studyQuery(patientName, studyDate, modalities)))
        return kSendFailed;
    size_t answered = 0;
    for (;;) {
        std::vector<uint8_t> command, dataSet;
        uint8_t from = 0;
        // Context ID 0 accepts responses on any accepted presentation context.
        if (!receiveMessage(association, 0, command, dataSet, from, kMaxQueryAnswerLength))
            return kReceiveFailed;
        const uint16_t status = decodeCommand(command).number(kStatus);
        // A response without a status reads as kStatusMissing, which is not pending and so ends
        // the search through statusCode.
        if (status != kStatusPending) return statusCode(status);
        // Only pending responses count toward the cap; the final response is not added.
        answered += command.size() + dataSet.size();
        if (answered > kMaxFindAnswerBytes) {
            vel::logf("find: ответы длиннее %zu байт — поиск прерван", kMaxFindAnswerBytes);
            abortAssociation(association);
            return kReceiveFailed;
        }
        // A pending response with no data set is skipped, and so is every record when onStudy is
        // empty.
        if (!dataSet.empty() && onStudy) onStudy(studyFrom(decodeIdentifier(dataSet)));
    }
}

} // namespace pacs
