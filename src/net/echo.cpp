/*
 * Sends one C-ECHO request on the context negotiated for the given SOP class and waits for its
 * answer. nextMessageId supplies message IDs from one counter shared with the other operations.
 */
#include "net/command_set.h"
#include "net/dimse_message.h"
#include "net/services.h"

#include <atomic>

namespace pacs {

namespace {

std::atomic<uint16_t> messageIdCounter{1};

} // namespace

// fetch_add returns the previous value, so IDs start at 1 and, being 16-bit, wrap from 65535 to 0.
// Concurrent callers each get a distinct value until the wrap.
uint16_t nextMessageId() { return messageIdCounter.fetch_add(1); }

int echo(Association& association, std::string_view sopClassUid) {
    const int index = findContext(association, sopClassUid);
    if (index < 0) return kNoContext;
    const uint8_t contextId = association.contexts[size_t(index)].id;
    const CommandElement elements[] = {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(sopClassUid)},
        {kCommandField, CommandElement::US, kCEchoRq, {}},
        {kMessageId, CommandElement::US, nextMessageId(), {}},
        {kPriority, CommandElement::US, 0, {}},
        {kCommandDataSetType, CommandElement::US, kNoDataSet, {}},
    };
    if (!sendMessage(association, contextId, encodeCommand(elements))) return kSendFailed;
    std::vector<uint8_t> command, dataSet;
    uint8_t from = 0;
    // Waits only on the request's own context, with the smaller query cap for any data.
    if (!receiveMessage(association, contextId, command, dataSet, from, kMaxQueryAnswerLength))
        return kReceiveFailed;
    // Only the kind of answer counts: a verification peer that answers at all is reachable.
    return decodeCommand(command).number(kCommandField) == kCEchoRsp ? kOk : kUnexpectedResponse;
}

} // namespace pacs
