/*
 * Tests how DIMSE messages are cut into P-DATA-TF PDUs and put back together. encodeMessagePdus
 * turns a command and a data set into PDU bodies, which pdvsOf splits again to check fragment
 * sizes and control bytes. takePdvs walks one body into a MessageAssembly, keeping only the wanted
 * presentation contexts, gathering fragments over calls, and refusing bad lengths and messages
 * past their caps.
 */
#include "net/dimse_message.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

using namespace pacs;
using namespace nettest;

namespace {

struct Pdv {
    uint8_t contextId, control;
    size_t length;
};

// Splits P-DATA-TF bodies back into their PDVs.
std::vector<std::vector<Pdv>> pdvsOf(const std::vector<std::vector<uint8_t>>& pdus) {
    std::vector<std::vector<Pdv>> out;
    for (const auto& body : pdus) {
        out.emplace_back();
        for (size_t at = 0; at + 6 <= body.size();) {
            const uint32_t n =
                uint32_t(body[at]) << 24 | body[at + 1] << 16 | body[at + 2] << 8 | body[at + 3];
            out.back().push_back({body[at + 4], body[at + 5], n - 2});
            at += 4 + n;
        }
    }
    return out;
}

// Builds one PDV item: the fragment's length plus 2, then context ID, control byte and fragment.
std::vector<uint8_t> pdv(uint8_t contextId, uint8_t control, std::string_view fragment) {
    return concat({be32(uint32_t(fragment.size() + 2)), {contextId, control}, bytes(fragment)});
}

// Contexts 1 and 5 are accepted with a transfer syntax; 3 is not accepted.
Association withContexts() {
    Association a;
    a.contexts = {
        {1, "1.1", "1.2.840.10008.1.2", true}, {3, "1.3", "", false}, {5, "1.5", "1.2.840.10008.1.2", true}};
    return a;
}

} // namespace

TEST(MessageFraming, FragmentSizeFollowsThePeersMaximum) {
    struct Case {
        const char* name;
        uint32_t peerMaxPdu;
        size_t fragment;
    };
    // With a 16384 maximum each fragment is 16372, 12 below it; no maximum (0) or one of 32 or
    // less falls back to 16000, while 33 already gives 21.
    const Case cases[] = {
        {"default maximum", 16384, 16372},
        {"no limit announced", 0, 16000},
        {"tiny maximum", 32, 16000},
        {"just above tiny", 33, 21},
        {"large maximum", 1 << 20, (1 << 20) - 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A command one byte over a fragment and data two fragments plus 5, so every case must
        // give exactly five PDVs.
        const std::vector<uint8_t> command(c.fragment + 1, 0xAA), data(2 * c.fragment + 5, 0xBB);
        const auto pdus = encodeMessagePdus(c.peerMaxPdu, 7, command, data);
        std::vector<Pdv> all;
        // Bodies must fit the peer's maximum; for the fallback cases only a loose bound is
        // checked.
        for (const auto& body : pdus) EXPECT_LE(body.size(), c.peerMaxPdu <= 32 ? 0x4000000u : c.peerMaxPdu);
        for (const auto& list : pdvsOf(pdus)) all.insert(all.end(), list.begin(), list.end());
        ASSERT_EQ(all.size(), 5u);
        const Pdv expected[] = {
            {7, 0x01, c.fragment}, {7, 0x03, 1}, {7, 0x00, c.fragment}, {7, 0x00, c.fragment}, {7, 0x02, 5}};
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].contextId, expected[i].contextId) << i;
            EXPECT_EQ(all[i].control, expected[i].control) << i;
            EXPECT_EQ(all[i].length, expected[i].length) << i;
        }
    }
}

TEST(MessageFraming, SmallMessageTravelsInOnePduAndEmptyCommandStillMakesAPdv) {
    const std::vector<uint8_t> command(80, 1), data(100, 2);
    const auto pdus = pdvsOf(encodeMessagePdus(16384, 3, command, data));
    // 80 command and 100 data bytes share one PDU.
    ASSERT_EQ(pdus.size(), 1u);
    ASSERT_EQ(pdus[0].size(), 2u);
    EXPECT_EQ(pdus[0][0].control, 0x03);
    EXPECT_EQ(pdus[0][1].control, 0x02);

    // An empty command still yields one zero-length last-command PDV, and an empty data set yields
    // no data PDV.
    const auto empty = pdvsOf(encodeMessagePdus(16384, 3, {}, {}));
    ASSERT_EQ(empty.size(), 1u);
    ASSERT_EQ(empty[0].size(), 1u);
    EXPECT_EQ(empty[0][0].control, 0x03);
    EXPECT_EQ(empty[0][0].length, 0u);
}

TEST(PdvWalk, TakesOnlyTheContextsItIsAskedFor) {
    const auto body = concat(
        {pdv(1, 0x03, "cmd1"), pdv(3, 0x03, "rejected"), pdv(5, 0x02, "data5"), pdv(9, 0x02, "unknown")});
    struct Case {
        const char* name;
        uint8_t expected;
        std::string command, data;
        uint8_t contextId;
    };
    const Case cases[] = {
        {"any accepted context", 0, "cmd1", "data5", 5},
        {"one named context", 3, "rejected", "", 3},
        {"a context with no PDVs", 7, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageAssembly m;
        // takePdvs returns true even when nothing matched, as for context 7, leaving contextId at
        // 0.
        ASSERT_TRUE(takePdvs(body, withContexts(), c.expected, m));
        EXPECT_EQ(std::string(m.command.begin(), m.command.end()), c.command);
        EXPECT_EQ(std::string(m.dataSet.begin(), m.dataSet.end()), c.data);
        EXPECT_EQ(m.contextId, c.contextId);
    }
}

TEST(PdvWalk, GathersFragmentsUntilTheLastOne) {
    MessageAssembly m;
    // The state lives in the MessageAssembly, so a second call continues where the first stopped;
    // only a PDV with the last bit sets the complete flags.
    ASSERT_TRUE(takePdvs(concat({pdv(1, 0x01, "ab"), pdv(1, 0x00, "xy")}), withContexts(), 0, m));
    EXPECT_FALSE(m.commandComplete);
    EXPECT_FALSE(m.dataComplete);
    ASSERT_TRUE(takePdvs(concat({pdv(1, 0x03, "cd"), pdv(1, 0x02, "z")}), withContexts(), 0, m));
    EXPECT_TRUE(m.commandComplete);
    EXPECT_TRUE(m.dataComplete);
    EXPECT_EQ(std::string(m.command.begin(), m.command.end()), "abcd");
    EXPECT_EQ(std::string(m.dataSet.begin(), m.dataSet.end()), "xyz");
}

TEST(PdvWalk, RefusesMalformedLengths) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    // One bad PDV fails the whole body, even after a good one.
    const Case cases[] = {
        {"length below two", concat({be32(1), {1, 3}})},
        {"length past the PDU", concat({be32(10), {1, 3, 'a'}})},
        {"huge length", concat({be32(0xFFFFFFFF), {1, 3, 'a', 'b'}})},
        {"bad one after a good one", concat({pdv(1, 0x03, "ok"), be32(0), {1, 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageAssembly m;
        EXPECT_FALSE(takePdvs(c.body, withContexts(), 0, m));
    }
}

TEST(PdvWalk, RefusesAMessageThatGrowsPastItsCaps) {
    struct Case {
        const char* name;
        uint8_t control;
        size_t piece, pieces;
        bool refused;
    };
    // The data set cap is 1000 bytes here; the command cap is the fixed one.
    const Case cases[] = {
        {"data set exactly at its cap", 0x00, 250, 4, false},
        {"data set one piece past its cap", 0x00, 250, 5, true},
        {"command past its cap across PDUs", 0x01, 16000, 5, true},
        {"command within its cap", 0x01, 16000, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageAssembly m;
        m.maxDataSet = 1000;
        bool ok = true;
        for (size_t i = 0; i < c.pieces && ok; ++i)
            ok = takePdvs(pdv(1, c.control, std::string(c.piece, 'x')), withContexts(), 0, m);
        EXPECT_EQ(!ok, c.refused);
        EXPECT_EQ(m.tooLarge, c.refused);
        // The refused piece is not appended, so sizes stay within the caps while tooLarge records
        // the refusal.
        EXPECT_LE(m.command.size(), kMaxCommandLength);
        EXPECT_LE(m.dataSet.size(), 1000u);
    }
}
