// Feeds arbitrary bytes to every decoder of what a DICOM peer sends: PDU headers, the A-ASSOCIATE-AC
// body, P-DATA-TF PDVs, command sets and identifiers.

#include "net/association.h"
#include "net/command_set.h"
#include "net/dimse_message.h"
#include "net/identifier.h"
#include "net/pdu.h"
#include "net/received_store.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    // The header decoder takes a span of fixed size, so shorter inputs skip it.
    if (size >= pacs::kPduHeaderSize) {
        pacs::PduHeader header;
        pacs::decodePduHeader(bytes.first<pacs::kPduHeaderSize>(), header);
    }

    pacs::Association association;
    // Encoding the request fills `association.contexts`, which gives `applyAssociateAc` proposed
    // contexts to match the answer against.
    pacs::encodeAssociateRq("CALLED", "CALLING", pacs::buildProposals(true), association.contexts);
    pacs::applyAssociateAc(bytes, association);
    // Acceptance is overridden whatever the answer said: ids 1, 5, 9 … are accepted and ids 3, 7 …
    // are not, so `takePdvs` meets both kinds.
    for (pacs::PresentationContext& pc : association.contexts) pc.accepted = pc.id % 4 == 1;

    pacs::MessageAssembly message;
    // Only a message that `takePdvs` reports assembled reaches the command and identifier
    // decoders.
    if (pacs::takePdvs(bytes, association, 0, message)) {
        const pacs::CommandSet command = pacs::decodeCommand(message.command);
        pacs::instanceFolderName(command.uid(pacs::kAffectedSopInstanceUid));
        uint16_t dataSetType = 0;
        pacs::readCommandDataSetType(message.command, dataSetType);
        pacs::decodeIdentifier(message.dataSet);
    }
    // The raw bytes also go straight to both decoders, reaching them without valid PDV framing.
    pacs::decodeCommand(bytes);
    pacs::decodeIdentifier(bytes);
    return 0;
}
