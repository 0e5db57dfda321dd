/*
 * Runs a study-level C-GET over an open association and stores every object the peer pushes back
 * on it. The request carries an identifier naming the study. The loop then reads messages until a
 * final C-GET response arrives. Each C-STORE sub-operation is written out through keepObject and
 * answered at once with a C-STORE response on the context it came in on. Each C-GET response
 * refreshes the progress total. The bytes received across all messages are capped, and going past
 * the cap aborts the association.
 */
#include "load/log.h"
#include "net/command_set.h"
#include "net/dimse_message.h"
#include "net/identifier.h"
#include "net/received_store.h"
#include "net/services.h"
#include "net/uids.h"

namespace pacs {

namespace {

// The data set of a message is encoded in the transfer syntax of the context it arrived on.
std::string transferSyntaxOf(const Association& a, uint8_t contextId) {
    // Only an accepted context with this id and a non-empty syntax counts; trailing NUL and space
    // padding is stripped so the caller gets the bare UID.
    for (const PresentationContext& pc : a.contexts) {
        if (pc.id != contextId || !pc.accepted || pc.transferSyntax.empty()) continue;
        std::string ts = pc.transferSyntax;
        while (!ts.empty() && (ts.back() == '\0' || ts.back() == ' ')) ts.pop_back();
        return ts;
    }
    // Used when no accepted context with this id names a syntax.
    return std::string(kImplicitVrLittleEndian);
}

// Keeps one C-STORE sub-operation's object; the status to answer with: out of resources when the
// file could not be written, so the peer does not count a lost object as delivered.
uint16_t keepObject(const Association& a, uint8_t contextId, const CommandSet& rq,
                    const std::vector<uint8_t>& dataSet, int index, const GetCallbacks& callbacks) {
    // index is the running number of this sub-operation in the retrieve, passed on to
    // storeReceivedObject.
    const StoredObject stored =
        storeReceivedObject(rq.uid(kAffectedSopClassUid), rq.uid(kAffectedSopInstanceUid),
                            transferSyntaxOf(a, contextId), dataSet, index);
    if (!stored.ok()) {
        if (callbacks.fileFailed) callbacks.fileFailed(stored.attempted, stored.reason);
        return kStatusOutOfResources;
    }
    if (callbacks.fileReceived) callbacks.fileReceived(stored.path);
    return kStatusSuccess;
}

// Echoes the request's SOP class and message id, carries no data set and returns false when the
// send fails.
bool sendStoreResponse(Association& a, uint8_t contextId, const CommandSet& rq, uint16_t status) {
    const CommandElement elements[] = {
        {kAffectedSopClassUid, CommandElement::Text, 0, rq.uid(kAffectedSopClassUid)},
        {kCommandField, CommandElement::US, kCStoreRsp, {}},
        {kMessageIdBeingRespondedTo, CommandElement::US, rq.number(kMessageId), {}},
        {kCommandDataSetType, CommandElement::US, kNoDataSet, {}},
        {kStatus, CommandElement::US, status, {}},
    };
    return sendMessage(a, contextId, encodeCommand(elements));
}

} // namespace

int get(Association& association, std::string_view sopClassUid, const std::string& studyInstanceUid,
        const GetCallbacks& callbacks) {
    // A negative index means no presentation context fits the SOP class; nothing is sent then.
    const int index = findContext(association, sopClassUid);
    if (index < 0) return kNoContext;
    const uint8_t contextId = association.contexts[size_t(index)].id;
    const IdentifierElement keys[] = {{kQueryRetrieveLevel, "STUDY"}, {kStudyInstanceUid, studyInstanceUid}};
    const CommandElement elements[] = {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(sopClassUid)},
        {kCommandField, CommandElement::US, kCGetRq, {}},
        {kMessageId, CommandElement::US, nextMessageId(), {}},
        {kPriority, CommandElement::US, 0, {}},
        {kCommandDataSetType, CommandElement::US, kDataSetPresent, {}},
    };
    // The command announces a data set, and the encoded identifier is that data set.
    if (!sendMessage(association, contextId, encodeCommand(elements), encodeIdentifier(keys)))
        return kSendFailed;
    // received counts every C-STORE handled, including ones whose file failed; fileIndex numbers
    // them from 0.
    int received = 0, total = 0, fileIndex = 0;
    uint64_t brought = 0;
    const auto progress = [&] {
        if (callbacks.progress) callbacks.progress(received, total);
    };
    for (;;) {
        std::vector<uint8_t> command, dataSet;
        uint8_t from = 0;
        // from is set to the context the message arrived on, which decides the transfer syntax and
        // the context of the reply.
        if (!receiveMessage(association, 0, command, dataSet, from)) return kReceiveFailed;
        // Sums command and data set sizes over the whole retrieve, not per message.
        brought += command.size() + dataSet.size();
        if (brought > kMaxRetrieveBytes) {
            vel::logf("get: получено больше %llu байт — загрузка прервана",
                      (unsigned long long)kMaxRetrieveBytes);
            abortAssociation(association);
            return kReceiveFailed;
        }
        const CommandSet cmd = decodeCommand(command);
        const uint16_t field = cmd.number(kCommandField);
        if (field == kCStoreRq) {
            // A failed write still gets answered (with out-of-resources) and still counts as
            // received.
            const uint16_t status = keepObject(association, from, cmd, dataSet, fileIndex++, callbacks);
            received += 1;
            progress();
            if (!sendStoreResponse(association, from, cmd, status)) return kUnexpectedResponse;
        } else if (field == kCGetRsp) {
            // The peer reports what is left, so the total adds what is done: 7 remaining after 3
            // received gives 10. Without the element the old total stays.
            if (cmd.has(kRemainingSuboperations)) total = cmd.number(kRemainingSuboperations) + received;
            progress();
            const uint16_t status = cmd.number(kStatus);
            // Pending keeps the loop going; any other status is mapped by statusCode and ends the
            // retrieve.
            if (status != kStatusPending) return statusCode(status);
        } else {
            // Any other command ends the retrieve without a reply.
            return kUnexpectedMessage;
        }
    }
}

} // namespace pacs
