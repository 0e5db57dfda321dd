/*
 * Checks association encoding against hand-built bytes. buildProposals lists the presentation
 * contexts offered, and encodeAssociateRq turns them into an A-ASSOCIATE-RQ body while filling the
 * association's context table. applyAssociateAc reads a peer's answer back into that table and
 * into the peer's maximum PDU length. Expected bytes are assembled field by field from the item
 * and concat helpers. Answer tests first encode a request so the contexts exist, then feed an
 * answer and query the table with findContext.
 */
#include "net/association.h"
#include "net/uids.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

using namespace pacs;
using namespace nettest;

namespace {

// Two bytes, most significant first, because header fields are big-endian.
std::vector<uint8_t> u16be(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// The fixed start of an answer body: protocol version 1, two reserved bytes, 16-byte called and
// calling titles, 32 reserved zero bytes, then the application context item 0x10.
std::vector<uint8_t> acHeader() {
    return concat({u16be(1), u16be(0), bytes("ORTHANC         "), bytes("VELDOR          "),
                   std::vector<uint8_t>(32, 0), item(0x10, bytes(kApplicationContextUid))});
}

// A presentation context answer item 0x21: context id, a reserved byte, the result (0 accepts), a
// reserved byte, then the chosen transfer syntax in item 0x40.
std::vector<uint8_t> contextAnswer(uint8_t id, uint8_t result, std::string_view ts) {
    return item(0x21, concat({{id, 0, result, 0}, item(0x40, bytes(ts))}));
}

// Encoding a request is what fills a.contexts; the request bytes themselves are discarded.
Association proposed(bool withRetrieve) {
    Association a;
    encodeAssociateRq("A", "B", buildProposals(withRetrieve), a.contexts);
    return a;
}

} // namespace

TEST(Proposals, QueryOnlyAndRetrieveOffersInOrder) {
    // Query-only proposals: verification offers implicit and explicit little endian, while FIND
    // offers implicit only.
    const auto query = buildProposals(false);
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query[0].abstractSyntax, kVerificationUid);
    EXPECT_EQ(query[0].transferSyntaxes,
              (std::vector<std::string>{"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"}));
    EXPECT_EQ(query[1].abstractSyntax, kStudyRootFindUid);
    EXPECT_EQ(query[1].transferSyntaxes, std::vector<std::string>{"1.2.840.10008.1.2"});

    const auto retrieve = buildProposals(true);
    // With retrieve, GET sits at index 2 and the storage classes follow from index 3, each
    // offering two transfer syntaxes.
    ASSERT_EQ(retrieve.size(), 13u);
    EXPECT_EQ(retrieve[2].abstractSyntax, kStudyRootGetUid);
    EXPECT_EQ(retrieve[2].transferSyntaxes, std::vector<std::string>{"1.2.840.10008.1.2"});
    for (size_t i = 0; i < kStorageClasses.size(); ++i) {
        EXPECT_EQ(retrieve[3 + i].abstractSyntax, kStorageClasses[i]);
        EXPECT_EQ(retrieve[3 + i].transferSyntaxes.size(), 2u);
    }
    const Association a = proposed(true);
    ASSERT_EQ(a.contexts.size(), 13u);
    for (size_t i = 0; i < a.contexts.size(); ++i) {
        // Context ids are odd and rise by two in proposal order (1, 3, 5 and so on); none is
        // accepted before an answer arrives.
        EXPECT_EQ(a.contexts[i].id, 2 * i + 1);
        EXPECT_FALSE(a.contexts[i].accepted);
        EXPECT_TRUE(a.contexts[i].transferSyntax.empty());
    }
}

TEST(AssociateRequest, QueryOnlyRequestMatchesTheWireLayout) {
    std::vector<PresentationContext> contexts;
    const auto rq = encodeAssociateRq("ORTHANC", "VELDOR", buildProposals(false), contexts);
    // The called title comes before the calling title, each space-padded to 16 bytes. Each context
    // item 0x20 holds its id, three zero bytes, the abstract syntax 0x30 and its transfer syntaxes
    // 0x40. User info 0x50 carries the 16384-byte maximum 0x51, the implementation class 0x52 and
    // the version name 0x55.
    const auto expected = concat({
        u16be(1),
        u16be(0),
        bytes("ORTHANC         "),
        bytes("VELDOR          "),
        std::vector<uint8_t>(32, 0),
        item(0x10, bytes("1.2.840.10008.3.1.1.1")),
        item(0x20, concat({{1, 0, 0, 0},
                           item(0x30, bytes("1.2.840.10008.1.1")),
                           item(0x40, bytes("1.2.840.10008.1.2")),
                           item(0x40, bytes("1.2.840.10008.1.2.1"))})),
        item(0x20, concat({{3, 0, 0, 0},
                           item(0x30, bytes("1.2.840.10008.5.1.4.1.2.2.1")),
                           item(0x40, bytes("1.2.840.10008.1.2"))})),
        item(0x50, concat({item(0x51, be32(16384)), item(0x52, bytes(kImplementationClassUid)),
                           item(0x55, bytes("VELDOR"))})),
    });
    EXPECT_EQ(rq, expected);
}

TEST(AssociateRequest, RetrieveRequestAsksForBothRolesOnEveryStorageClass) {
    std::vector<PresentationContext> contexts;
    const auto rq = encodeAssociateRq("X", "Y", buildProposals(true), contexts);
    std::vector<uint8_t> roles;
    // Each role item 0x54 holds the UID's two-byte length, the UID, then 1 for SCU and 1 for SCP.
    // The role items sit between the maximum length and the implementation class.
    for (std::string_view uid : kStorageClasses)
        roles = concat({roles, item(0x54, concat({u16be(uint16_t(uid.size())), bytes(uid), {1, 1}}))});
    const auto userInfo =
        item(0x50, concat({item(0x51, be32(16384)), roles, item(0x52, bytes(kImplementationClassUid)),
                           item(0x55, bytes("VELDOR"))}));
    ASSERT_GE(rq.size(), userInfo.size());
    // User info ends the request, so comparing the tail of the request is enough.
    EXPECT_TRUE(std::equal(userInfo.begin(), userInfo.end(), rq.end() - ptrdiff_t(userInfo.size())));
}

TEST(AssociateRequest, AeTitlesAreCutOrPaddedToSixteenBytes) {
    struct Case {
        const char* name;
        std::string called, calling;
        std::string calledField, callingField;
    };
    const Case cases[] = {
        {"long titles are cut", "ABCDEFGHIJKLMNOPQRS", "0123456789abcdefXYZ", "ABCDEFGHIJKLMNOP",
         "0123456789abcdef"},
        {"empty called title is all spaces", "", "VELDOR", std::string(16, ' '), "VELDOR          "},
        {"UTF-8 bytes pass unchanged", "\xD0\x90\xD0\x91", "V", "\xD0\x90\xD0\x91            ",
         "V               "},
    };
    // Titles are cut and padded by bytes, not characters, so the four UTF-8 bytes are followed by
    // twelve spaces.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PresentationContext> contexts;
        const auto rq = encodeAssociateRq(c.called, c.calling, buildProposals(false), contexts);
        // The called title occupies bytes 4 to 19 and the calling title bytes 20 to 35, after the
        // version and reserved bytes.
        EXPECT_EQ(std::string(rq.begin() + 4, rq.begin() + 20), c.calledField);
        EXPECT_EQ(std::string(rq.begin() + 20, rq.begin() + 36), c.callingField);
    }
}

TEST(AssociateAnswer, MarksContextsAndMaximumLength) {
    Association a = proposed(true);
    // Context 99 was never proposed and must be ignored. Context 11 is the sixth proposal (ids are
    // 2i+1), so its index is 5.
    const auto ac = concat({acHeader(), contextAnswer(1, 0, "1.2.840.10008.1.2.1"), // verification, explicit
                            contextAnswer(3, 3, "1.2.840.10008.1.2"),               // FIND rejected
                            contextAnswer(99, 0, "1.2.840.10008.1.2"),              // never proposed
                            contextAnswer(11, 0, "1.2.840.10008.1.2.1"),            // MR, explicit
                            item(0x50, concat({item(0x51, be32(65536))}))});        // peer's maximum
    applyAssociateAc(ac, a);
    EXPECT_EQ(a.peerMaxPdu, 65536u);
    EXPECT_TRUE(a.contexts[0].accepted);
    EXPECT_EQ(a.contexts[0].transferSyntax, "1.2.840.10008.1.2.1");
    EXPECT_FALSE(a.contexts[1].accepted);
    // findContext returns only accepted contexts, so the rejected FIND gives -1.
    EXPECT_EQ(findContext(a, kStudyRootFindUid), -1);
    EXPECT_EQ(findContext(a, kVerificationUid), 0);
    EXPECT_EQ(findContext(a, "1.2.840.10008.5.1.4.1.1.4"), 5);
    // The abstract syntax must match exactly; a trailing space gives no match.
    EXPECT_EQ(findContext(a, "1.2.840.10008.5.1.4.1.1.4 "), -1);
    int acceptedCount = 0;
    for (const PresentationContext& pc : a.contexts) acceptedCount += pc.accepted;
    // Only contexts 1 and 11 count as accepted; the stray id 99 added nothing.
    EXPECT_EQ(acceptedCount, 2);
}

TEST(AssociateAnswer, MaximumLengthOnlyFromAFourByteSubItem) {
    struct Case {
        const char* name;
        std::vector<uint8_t> userInfo;
        uint32_t expected;
    };
    // Without a maximum-length sub-item the default 16384 stays. A zero is stored as zero. A
    // sub-item whose value is not four bytes long is skipped.
    const Case cases[] = {
        {"absent keeps the default", item(0x50, item(0x52, bytes("1.2.3"))), 16384},
        {"zero means no limit", item(0x50, item(0x51, be32(0))), 0},
        {"wrong length ignored", item(0x50, item(0x51, {0, 1, 0})), 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Association a = proposed(false);
        applyAssociateAc(concat({acHeader(), c.userInfo}), a);
        EXPECT_EQ(a.peerMaxPdu, c.expected);
    }
}

TEST(AssociateAnswer, AnItemRunningPastTheBodyEndsTheWalk) {
    Association a = proposed(false);
    const auto whole = contextAnswer(1, 0, "1.2.840.10008.1.2");
    // After one complete context answer comes an item 0x21 claiming 40 bytes with only four
    // present. The walk stops there, so context 1 is accepted but context 3 is not.
    applyAssociateAc(concat({acHeader(), whole, {0x21, 0, 0, 40, 3, 0, 0, 0}}), a);
    EXPECT_TRUE(a.contexts[0].accepted);
    EXPECT_FALSE(a.contexts[1].accepted);
    Association shortBody = proposed(false);
    // A 20-byte body is shorter than the fixed answer header, so verification stays unaccepted.
    applyAssociateAc(std::vector<uint8_t>(20, 0), shortBody);
    EXPECT_EQ(findContext(shortBody, kVerificationUid), -1);
}
